# Our own targets link quiva_warnings PRIVATE; GoogleTest and other
# third-party code keep their own flags. MSVC comes first: clang-cl is Clang
# with MSVC's options, where -Wall would mean every warning there is.
add_library(quiva_warnings INTERFACE)
if(MSVC)
  target_compile_options(quiva_warnings INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:/W4;/utf-8>")
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quiva_warnings INTERFACE "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra>")
endif()

# Only the libraries a program calls are loaded at its start, where the linker
# knows the option (GNU ld, gold, lld; not Apple's or MSVC's).
include(CheckLinkerFlag)
check_linker_flag(CXX -Wl,--as-needed QUIVA_LINKER_AS_NEEDED)
function(quiva_link_as_needed target)
  if(QUIVA_LINKER_AS_NEEDED)
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  endif()
endfunction()
