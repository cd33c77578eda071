# The program's one version, from project(). Only the sources that show it are
# compiled with it, so that a new version recompiles just those.
set(QUIVA_VERSION_SOURCES
  quiva_ui src/app/shell/command_line.cpp
  quiva_ui src/app/shell/main_window_frame.cpp
  quiva_ui src/widgets/loading_widget.cpp
  quiva_ui src/app/about/about_page_widget.cpp
  quiva-scan tools/quiva-scan/main.cpp
  quiva_core src/engines/scan/scan_command.cpp
  test_shell tests/shell/command_line_test.cpp)
while(QUIVA_VERSION_SOURCES)
  list(POP_FRONT QUIVA_VERSION_SOURCES target source)
  if(TARGET ${target})
    set_property(SOURCE ${CMAKE_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
                 APPEND PROPERTY COMPILE_DEFINITIONS "QUIVA_VERSION=\"${PROJECT_VERSION}\"")
  endif()
endwhile()
