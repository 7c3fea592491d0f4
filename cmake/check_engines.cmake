# The engine builds without widgets: no engine library nor engine test program
# links Qt Widgets or Qt PrintSupport (read from <build>/engine_links.txt, which
# the configure step writes), and none of their files is compiled with those
# modules' headers in reach (read from <build>/compile_commands.json). Run as
#   cmake -DBINARY_DIR=<build> -P check_engines.cmake
cmake_policy(VERSION 3.25)
if(NOT BINARY_DIR)
  message(FATAL_ERROR "check_engines: BINARY_DIR is not set")
endif()
set(failures)

file(STRINGS "${BINARY_DIR}/engine_links.txt" lines)
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "check_engines: ${BINARY_DIR}/engine_links.txt names no engine target")
endif()
foreach(line IN LISTS lines)
  string(REGEX REPLACE ":.*$" "" target "${line}")
  string(REGEX REPLACE "^[^:]*: ?" "" links "${line}")
  foreach(module Qt6::Widgets Qt6::PrintSupport)
    if(module IN_LIST links)
      list(APPEND failures "${target} links ${module}")
    endif()
  endforeach()
endforeach()

# CMake writes one entry a block, one key a line, "command" before "file";
# the object's folder in the command names the target.
file(STRINGS "${BINARY_DIR}/compile_commands.json" json REGEX "^ *\"(command|file)\":")
set(engine_files 0)
set(command "")
foreach(line IN LISTS json)
  if(line MATCHES "^ *\"command\":")
    set(command "${line}")
  elseif(line MATCHES "^ *\"file\": *\"([^\"]*)\"")
    set(source "${CMAKE_MATCH_1}")
    if(command MATCHES " -o [^ ]*(_engine|_engine_tests)\\.dir/")
      math(EXPR engine_files "${engine_files} + 1")
      if(command MATCHES "QtWidgets" OR command MATCHES "QtPrintSupport")
        list(APPEND failures "${source} is compiled with Qt Widgets or PrintSupport in reach")
      endif()
    endif()
  endif()
endforeach()
if(engine_files EQUAL 0)
  message(FATAL_ERROR "check_engines: compile_commands.json holds no engine file")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The engine reaches Qt Widgets:\n  ${text}")
endif()
message(STATUS "${count} engine targets and ${engine_files} engine files without Qt Widgets")
