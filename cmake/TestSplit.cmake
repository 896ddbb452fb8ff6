# Runs a long test program as separate ctest entries, so that ctest runs its parts side
# by side and no one program holds up the whole run: each test function is an entry of
# its own, and a function with _data() rows is cut into at most 8 entries of consecutive
# rows (Qt Test runs the rows named as function:row).
#
# After the program is linked, the build asks it for its functions and rows
# (`-datatags`) and keeps the list beside it (tests/CMakeLists.txt runs this file with
# -DJXC_PROGRAM, -DJXC_FUNCTIONS and -DJXC_SOURCE): a function or row added, renamed or
# removed is run as it stands, with no list to keep up to date by hand. ctest then reads
# the include file tests/CMakeLists.txt wrote:
#
#   jxc_split_test(NAME <ctest name> PROGRAM <file> FUNCTIONS <list file> [COST <cost>]
#                  [GROUPS <n>] [BACKENDS <backend>...] [ENV <VAR=value>...])
#
# The entries are named <ctest name>/<function>, <ctest name>/<function>:<row> or
# <ctest name>/<function> rows <first>-<last>, with _<backend> after the ctest name for a
# database test (run once with JXC_TEST_BACKEND set to each backend). Each runs with the
# program's initTestCase and cleanupTestCase, as a whole run does. A program not built
# yet, or one that did not list its functions, stays one entry. An entry costs COST unless
# cmake/TestCost.cmake lists it as a long one. GROUPS cuts a function's rows into at most
# that many entries instead of JXC_SPLIT_GROUPS: for a program whose every entry pays a
# cost of its own first (a first start timed before its rows), so that fewer pay it.
cmake_policy(VERSION 3.25)
set(JXC_SPLIT_GROUPS 8)

if(DEFINED JXC_PROGRAM AND DEFINED JXC_FUNCTIONS)
  # "<class> <function>" or "<class> <function> <row>" a line. A row whose name a ctest
  # list cannot hold keeps its function whole.
  # In the environment the tests run in: a _data() function may list the files of the
  # source tree (every shipped template a row).
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
                          "JXC_SOURCE_DIR=${JXC_SOURCE}" "JXC_RUNTIME_DIR=${JXC_SOURCE}/runtime"
                          "${JXC_PROGRAM}" -datatags
                  OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE rc TIMEOUT 300)
  set(out "")
  if(rc EQUAL 0)
    string(REPLACE ";" "\\;" listed "${listed}")
    string(REPLACE "\n" ";" lines "${listed}")
    set(whole "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[^ ]+ ([A-Za-z_][A-Za-z0-9_]*) (.+)$")
        set(f "${CMAKE_MATCH_1}")
        set(row "${CMAKE_MATCH_2}")
        if(row MATCHES "[][;\\\t]" OR row MATCHES "^__global__|__global__")
          list(APPEND whole "${f}")
        endif()
        string(APPEND out "${f}\t${row}\n")
      elseif(line MATCHES "^[^ ]+ ([A-Za-z_][A-Za-z0-9_]*)$")
        string(APPEND out "${CMAKE_MATCH_1}\n")
      endif()
    endforeach()
    foreach(f IN LISTS whole)
      string(REGEX REPLACE "(^|\n)${f}\t[^\n]*" "" out "${out}")
      string(APPEND out "${f}\n")
    endforeach()
  endif()
  file(WRITE "${JXC_FUNCTIONS}" "${out}")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/TestCost.cmake")

function(jxc_split_test)
  cmake_parse_arguments(S "" "NAME;PROGRAM;FUNCTIONS;COST;GROUPS" "BACKENDS;ENV" ${ARGN})
  if(NOT S_GROUPS)
    set(S_GROUPS ${JXC_SPLIT_GROUPS})
  endif()
  # Each entry: its name's tail, then "|" and the program's arguments joined by "|".
  set(entries "")
  if(EXISTS "${S_PROGRAM}" AND EXISTS "${S_FUNCTIONS}")
    file(STRINGS "${S_FUNCTIONS}" lines ENCODING UTF-8)
    set(order "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([A-Za-z0-9_]+)\t(.*)$")
        set(f "${CMAKE_MATCH_1}")
        list(APPEND rows_${f} "${CMAKE_MATCH_2}")
      else()
        set(f "${line}")
      endif()
      if(NOT f IN_LIST order)
        list(APPEND order "${f}")
      endif()
    endforeach()
    foreach(f IN LISTS order)
      list(LENGTH rows_${f} n)
      if(n EQUAL 0)
        list(APPEND entries "${f}|${f}")
        continue()
      endif()
      # Consecutive rows, at most S_GROUPS entries of (nearly) equal size.
      math(EXPR per "(${n} + ${S_GROUPS} - 1) / ${S_GROUPS}")
      set(first 0)
      while(first LESS n)
        math(EXPR last "${first} + ${per} - 1")
        if(last GREATER_EQUAL n)
          math(EXPR last "${n} - 1")
        endif()
        set(args "")
        foreach(i RANGE ${first} ${last})
          list(GET rows_${f} ${i} row)
          string(APPEND args "|${f}:${row}")
        endforeach()
        if(first EQUAL last)
          list(GET rows_${f} ${first} row)
          list(APPEND entries "${f}:${row}${args}")
        else()
          math(EXPR a "${first} + 1")
          math(EXPR b "${last} + 1")
          list(APPEND entries "${f} rows ${a}-${b}${args}")
        endif()
        math(EXPR first "${last} + 1")
      endwhile()
    endforeach()
  endif()
  set(names "")
  set(envs "")
  if(S_BACKENDS)
    foreach(backend IN LISTS S_BACKENDS)
      list(APPEND names "${S_NAME}_${backend}")
      list(APPEND envs "JXC_TEST_BACKEND=${backend}")
    endforeach()
  else()
    set(names "${S_NAME}")
    set(envs "-")
  endif()
  foreach(name env IN ZIP_LISTS names envs)
    set(environment ${S_ENV})
    if(NOT env STREQUAL "-")
      list(APPEND environment "${env}")
    endif()
    if(NOT entries)
      add_test("${name}" "${S_PROGRAM}")
      set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}"
                                                SKIP_RETURN_CODE 77 TIMEOUT 600)
      jxc_entry_cost("${name}" "${S_COST}" cost)
      if(cost)
        set_tests_properties("${name}" PROPERTIES COST "${cost}")
      endif()
    endif()
    foreach(entry IN LISTS entries)
      string(REPLACE "|" ";" args "${entry}")
      list(POP_FRONT args tail)
      add_test("${name}/${tail}" "${S_PROGRAM}" ${args})
      set_tests_properties("${name}/${tail}" PROPERTIES ENVIRONMENT "${environment}"
                                                        SKIP_RETURN_CODE 77 TIMEOUT 600)
      jxc_entry_cost("${name}/${tail}" "${S_COST}" cost)
      if(cost)
        set_tests_properties("${name}/${tail}" PROPERTIES COST "${cost}")
      endif()
    endforeach()
  endforeach()
endfunction()
