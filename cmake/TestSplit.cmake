# Runs a long test program as separate ctest entries, so that ctest runs its parts side
# by side and no one program holds up the whole run: each test function is a part of its
# own, and a function with _data() rows is cut into at most 8 parts of consecutive rows
# (Qt Test runs the rows named as function:row). A part cmake/TestCost.cmake lists as long
# is an entry of its own; the others go up to 4 consecutive parts an entry, as starting
# the program and making its books once for each part was most of a short part's time.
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
# The parts are named <function>, <function>:<row> or <function> rows <first>-<last>; an
# entry is named <ctest name>/<part>, or <ctest name>/<first part> to <last part>, with
# _<backend> after the ctest name for a database test (run once with JXC_TEST_BACKEND set
# to each backend). Each runs with the program's initTestCase and cleanupTestCase, as a
# whole run does. A program not built
# yet, or one that did not list its functions, stays one entry. An entry costs COST unless
# cmake/TestCost.cmake lists it as a long one. GROUPS cuts a function's rows into at most
# that many entries instead of JXC_SPLIT_GROUPS: for a program whose every entry pays a
# cost of its own first (a first start timed before its rows), so that fewer pay it.
cmake_policy(VERSION 3.25)
set(JXC_SPLIT_GROUPS 8)
set(JXC_SPLIT_PACK 4)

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
    # Each short part shares its process with the next few (JXC_SPLIT_PACK in all): a
    # part that ran alone spent most of its time starting the program and making its
    # books, which the parts of one process pay once. A part cmake/TestCost.cmake lists
    # as long runs alone.
    set(pack "")
    foreach(entry IN LISTS entries)
      string(REPLACE "|" ";" args "${entry}")
      list(POP_FRONT args tail)
      jxc_entry_cost("${name}/${tail}" "" long)
      list(LENGTH pack packed)
      if(packed GREATER 0 AND (long OR packed EQUAL JXC_SPLIT_PACK))
        _jxc_split_entry("${name}" "${S_PROGRAM}" "${environment}" "${S_COST}" ${pack})
        set(pack "")
      endif()
      if(long)
        _jxc_split_entry("${name}" "${S_PROGRAM}" "${environment}" "${S_COST}" "${entry}")
      else()
        list(APPEND pack "${entry}")
      endif()
    endforeach()
    if(pack)
      _jxc_split_entry("${name}" "${S_PROGRAM}" "${environment}" "${S_COST}" ${pack})
    endif()
  endforeach()
endfunction()

# One entry of a split program running the parts given (each "<name's tail>|<arguments>"),
# named by its part, or by its first and last part.
function(_jxc_split_entry name program environment fallback)
  set(all "")
  set(tails "")
  foreach(entry IN LISTS ARGN)
    string(REPLACE "|" ";" args "${entry}")
    list(POP_FRONT args tail)
    list(APPEND tails "${tail}")
    list(APPEND all ${args})
  endforeach()
  list(GET tails 0 tail)
  list(LENGTH tails n)
  if(n GREATER 1)
    list(GET tails -1 last)
    set(tail "${tail} to ${last}")
  endif()
  add_test("${name}/${tail}" "${program}" ${all})
  set_tests_properties("${name}/${tail}" PROPERTIES ENVIRONMENT "${environment}"
                                                    SKIP_RETURN_CODE 77 TIMEOUT 600)
  jxc_entry_cost("${name}/${tail}" "${fallback}" cost)
  if(cost)
    set_tests_properties("${name}/${tail}" PROPERTIES COST "${cost}")
  endif()
endfunction()
