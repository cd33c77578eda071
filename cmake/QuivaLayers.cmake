# Each layer compiles against an include root that holds only its own folder
# under src/; the layers it may use come with the libraries it links. So a
# source that includes a layer it may not use fails to compile: the header is
# not there (and Qt's headers are only where Qt is linked).
function(quiva_layer_sees target folder)
  set(view ${CMAKE_BINARY_DIR}/layer-includes/${folder})
  if(NOT EXISTS ${view}/${folder})
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PUBLIC ${view})
endfunction()
