# Shared compile settings for every zelk target.
add_library(zelk_warnings INTERFACE)
target_compile_options(zelk_warnings INTERFACE -Wall -Wextra)
if(ZELK_WERROR)
  target_compile_options(zelk_warnings INTERFACE -Werror)
endif()

# zelk_add_library(name DIR dir [RECURSE] [DEPS ...] [PRIVATE_DEPS ...]): one library per
# source folder; its sources are the folder's .cpp files (with RECURSE, those of its
# subfolders too), so adding a file needs no edit here.
function(zelk_add_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC zelk_warnings ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE zelk_warnings ${ARG_DEPS})
  endif()
endfunction()
