# palumek_embed_resources(TARGET name OUTPUT file.cpp RESOURCES type name lang path ...)
# Builds a static library whose one source holds every listed file as a byte array,
# with a table of type, name and language that win::programResources() returns.
function(palumek_embed_resources)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT" "RESOURCES" ${ARGN})
  set(entries "")
  set(depends "")
  list(LENGTH ARG_RESOURCES count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 4)
    math(EXPR i1 "${i} + 1")
    math(EXPR i2 "${i} + 2")
    math(EXPR i3 "${i} + 3")
    list(GET ARG_RESOURCES ${i} type)
    list(GET ARG_RESOURCES ${i1} name)
    list(GET ARG_RESOURCES ${i2} lang)
    list(GET ARG_RESOURCES ${i3} path)
    list(APPEND entries "${type}|${name}|${lang}|${path}")
    list(APPEND depends "${path}")
  endforeach()
  string(REPLACE ";" "," entries_arg "${entries}")
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} "-DRESOURCES=${entries_arg}" "-DOUTPUT=${ARG_OUTPUT}"
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteResources.cmake
    DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/cmake/WriteResources.cmake
    COMMENT "Embedding the program's resources"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC ${ARG_OUTPUT})
  target_include_directories(${ARG_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()
