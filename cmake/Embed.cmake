# orvane_embed(OUT_CPP SYMBOL FILE): generates OUT_CPP defining
#   extern const unsigned char SYMBOL[]; extern const std::size_t SYMBOL_size;
# holding FILE's bytes (plus a terminating zero not counted in the size).
# orvane_embed_dir(OUT_CPP PREFIX FILE...): one symbol per file, named
#   PREFIX_<file stem with non-identifier characters as '_'>, plus a table
#   PREFIX_table of {name, data, size} entries.
set(ORVANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_script.cmake)

function(orvane_embed out_cpp symbol file)
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} -DPREFIX=${symbol} -DSINGLE=ON "-DFILES=${file}"
            -P ${ORVANE_EMBED_SCRIPT}
    DEPENDS ${file} ${ORVANE_EMBED_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
endfunction()

function(orvane_embed_dir out_cpp prefix)
  set(files ${ARGN})
  string(REPLACE ";" "|" files_arg "${files}")
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} -DPREFIX=${prefix} -DSINGLE=OFF "-DFILES=${files_arg}"
            -P ${ORVANE_EMBED_SCRIPT}
    DEPENDS ${files} ${ORVANE_EMBED_SCRIPT}
    COMMENT "Embedding ${prefix} files"
    VERBATIM)
endfunction()
