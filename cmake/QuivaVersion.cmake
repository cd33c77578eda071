# The program's one version, from project(), as a generated header: only the
# sources that include it recompile when the version changes.
configure_file(${CMAKE_SOURCE_DIR}/cmake/quiva_version.h.in
               ${CMAKE_BINARY_DIR}/generated/quiva_version.h @ONLY)
add_library(quiva_version INTERFACE)
target_include_directories(quiva_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
