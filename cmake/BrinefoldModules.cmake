# Every module of the engine layer, the plug-ins and the game is an OBJECT
# library: the executable and the test programs link the objects directly, so
# no static registrar is ever dropped by the linker.

set_property(GLOBAL PROPERTY BF_ALL_MODULES "")

# bf_module(Name [DEPS a b] [LIBS x y] [DEFINES ...])
# Sources: Public/**/*.h, Private/**/*.{h,cpp} under the calling directory.
function(bf_module NAME)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;DEFINES;INCLUDES" ${ARGN})
  file(GLOB_RECURSE SRC CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/Private/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/Private/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/Public/*.h)
  add_library(${NAME} OBJECT ${SRC})
  target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Public
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Private ${M_INCLUDES})
  target_link_libraries(${NAME} PUBLIC ${M_DEPS} ${M_LIBS} bf_options)
  target_compile_definitions(${NAME} PUBLIC ${M_DEFINES})
  set_property(GLOBAL APPEND PROPERTY BF_ALL_MODULES ${NAME})
endfunction()

# Links every module's objects into TARGET.
function(bf_link_all TARGET)
  get_property(MODS GLOBAL PROPERTY BF_ALL_MODULES)
  target_link_libraries(${TARGET} PRIVATE ${MODS})
endfunction()
