# System libraries the Qt-free core links against: on Windows the API import
# libraries the backends call, elsewhere what pkg-config finds.
function(quiva_link_system_libraries target)
  if(WIN32)
    target_link_libraries(${target} PUBLIC
      ole32 oleaut32 wbemuuid shell32 advapi32 uuid iphlpapi ws2_32 powrprof)
    return()
  endif()
  pkg_check_modules(GIO IMPORTED_TARGET gio-2.0)
  if(GIO_FOUND)
    target_link_libraries(${target} PUBLIC PkgConfig::GIO)
  endif()
  pkg_check_modules(LIBPCI IMPORTED_TARGET libpci)
  if(LIBPCI_FOUND)
    target_link_libraries(${target} PUBLIC PkgConfig::LIBPCI)
  endif()
endfunction()

# zlib unpacks gzip-compressed export files; without it only plain ones open.
function(quiva_link_zlib target)
  find_package(ZLIB QUIET)
  if(ZLIB_FOUND)
    target_link_libraries(${target} PUBLIC ZLIB::ZLIB)
    target_compile_definitions(${target} PRIVATE QUIVA_HAVE_ZLIB=1)
  endif()
endfunction()
