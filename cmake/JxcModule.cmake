# jxc_module(<folder> DEPS <libs...>)
# Builds one subsystem folder (recursively) as the library jxc_<folder>: static in a
# Release build, shared otherwise (see the top CMakeLists.txt).
function(jxc_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/${name}/*.h
       ${CMAKE_SOURCE_DIR}/${name}/*.ui
       ${CMAKE_SOURCE_DIR}/${name}/*.qrc)
  if(NOT srcs)
    # A subsystem whose windows are not written yet still links.
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/placeholder.cpp)
  endif()
  add_library(jxc_${name} ${JXC_LIBRARY_TYPE} ${srcs})
  target_link_libraries(jxc_${name} PUBLIC ${M_DEPS})
  # Most of a library's files are short and spend their compile parsing the Qt headers:
  # compiled a few at a time as one file, they parse them once a batch (CMakeLists.txt).
  set_target_properties(jxc_${name} PROPERTIES UNITY_BUILD ${JXC_UNITY_BUILD}
                                               UNITY_BUILD_BATCH_SIZE ${JXC_UNITY_BATCH})
  set_target_properties(jxc_${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/${name})
endfunction()

