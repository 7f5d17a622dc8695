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
    ${S}/app/export_actions.cpp
    ${S}/app/export_buttons.cpp
    ${S}/app/fonts.cpp
    ${S}/app/frame_update.cpp
    ${S}/app/gl_textures.cpp
    ${S}/app/icons.cpp
    ${S}/app/images.cpp
    ${S}/app/native_save_dialog.cpp
    ${S}/app/pending_windows.cpp
    ${S}/app/theme.cpp
    ${S}/app/widget_text.cpp
    ${S}/app/widgets.cpp
    ${ORVANE_ASSETS_EXTRA}
  DEPS app_core export audit crawler common PkgConfig::IMGUI PkgConfig::GLFW OpenGL::GL PkgConfig::GTK
       ${CMAKE_DL_LIBS})

orvane_library(views
  SOURCES
    ${S}/views/pending_page_tabs.cpp
    ${S}/views/pending_site_tabs.cpp
    ${S}/views/pending_wp_sitemap.cpp
  DEPS app)
# The central panel draws the views and the views use the shell's widgets.
target_link_libraries(app PUBLIC views)

if(EXISTS ${S}/app/main.cpp)
  add_executable(orvane-crawlmere ${S}/app/main.cpp)
  target_link_libraries(orvane-crawlmere PRIVATE app views)
  target_compile_options(orvane-crawlmere PRIVATE ${ORVANE_WARNINGS})
endif()
