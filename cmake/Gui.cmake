# The window program: application shell (app) and result views (views).
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
find_package(OpenGL REQUIRED)

# Our own artwork, compiled into the executable.
file(GLOB ORVANE_ASSETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.png)
set(ORVANE_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/assets.cpp)
if(ORVANE_ASSETS)
  orvane_embed_dir(${ORVANE_ASSETS_CPP} orvane_asset ${ORVANE_ASSETS})
  set(ORVANE_ASSETS_EXTRA ${ORVANE_ASSETS_CPP})
endif()

orvane_library(app
  SOURCES
    ${S}/app/central_panel.cpp
    ${S}/app/compare_window.cpp
    ${S}/app/export_actions.cpp
    ${S}/app/export_buttons.cpp
    ${S}/app/font_glyphs.cpp
    ${S}/app/fonts.cpp
    ${S}/app/frame_update.cpp
    ${S}/app/gl_font_texture.cpp
    ${S}/app/gl_textures.cpp
    ${S}/app/icons.cpp
    ${S}/app/images.cpp
    ${S}/app/native_save_dialog.cpp
    ${S}/app/overview.cpp
    ${S}/app/settings_window.cpp
    ${S}/app/sidebar.cpp
    ${S}/app/status_bar.cpp
    ${S}/app/theme.cpp
    ${S}/app/top_action_bar.cpp
    ${S}/app/utility_window.cpp
    ${S}/app/widget_text.cpp
    ${S}/app/widgets.cpp
    ${S}/app/window_layout.cpp
    ${ORVANE_ASSETS_EXTRA}
  DEPS app_core export audit crawler common PkgConfig::IMGUI PkgConfig::GLFW OpenGL::GL PkgConfig::GTK
       ${CMAKE_DL_LIBS})

orvane_library(views
  SOURCES
    ${S}/views/broken_links_tab.cpp
    ${S}/views/images_tab.cpp
    ${S}/views/live_sitemap_view.cpp
    ${S}/views/meta_tab.cpp
    ${S}/views/onpage_tab.cpp
    ${S}/views/page_tabs.cpp
    ${S}/views/redirects_tab.cpp
    ${S}/views/row_filter.cpp
    ${S}/views/serp_preview.cpp
    ${S}/views/site_tabs.cpp
    ${S}/views/sitemap_tab.cpp
    ${S}/views/speed_urls_tab.cpp
    ${S}/views/tab_frame.cpp
    ${S}/views/tab_layout.cpp
    ${S}/views/tab_rows.cpp
    ${S}/views/text_lines.cpp
    ${S}/views/text_view.cpp
    ${S}/views/wordpress_tab.cpp
    ${S}/views/wp_sitemap_tabs.cpp
  DEPS app)
# The central panel draws the views and the views use the shell's widgets.
target_link_libraries(app PUBLIC views)
# The two archives refer to each other; a third pass lets a views member that
# the linker takes late (for an inline function it also defines) still find
# the widgets it calls.
set_target_properties(app views PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)

if(EXISTS ${S}/app/main.cpp)
  add_executable(orvane-crawlmere ${S}/app/main.cpp)
  target_link_libraries(orvane-crawlmere PRIVATE app views)
  target_compile_options(orvane-crawlmere PRIVATE ${ORVANE_WARNINGS})
endif()
