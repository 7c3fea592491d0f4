# The layers of the program, checked on the sources' include lines: a folder
# includes only what lies below it. Run as
#   cmake -DSOURCE_DIR=<checkout> [-DSTAMP=<file>] -P check_layers.cmake
# at every build (the stamp is what the build waits for) and by CTest; an
# include that reaches up fails both, naming the file, the line and the rule.
cmake_policy(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

set(subsystems registers sales purchases treasury books results billing queries exchange)
set(above_shell ${subsystems} app)

# folder -> the folders its files may not include
set(rule_platform store years shell ${above_shell})
set(rule_store years shell ${above_shell})
set(rule_shell/common years shell/settings shell/companies shell/main_window ${above_shell})
set(rule_shell/settings years shell/companies shell/main_window ${above_shell})
# The company's years stand on the settings, below the companies' steps and windows.
set(rule_years shell/companies shell/main_window ${above_shell})
set(rule_shell/companies shell/main_window ${above_shell})
set(rule_shell/main_window ${above_shell})
set(folders platform store shell/common shell/settings years shell/companies shell/main_window)
foreach(sub IN LISTS subsystems)
  # a subsystem reaches another only by name (routines and windows registered by name)
  set(others ${subsystems})
  list(REMOVE_ITEM others ${sub})
  set(rule_${sub} ${others} app)
  list(APPEND folders ${sub})
endforeach()

set(failures)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
      foreach(forbidden IN LISTS rule_${folder})
        string(LENGTH "${forbidden}/" n)
        string(SUBSTRING "${included}" 0 ${n} head)
        if(head STREQUAL "${forbidden}/")
          file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
          list(APPEND failures "${rel}: #include \"${included}\": ${folder} is below ${forbidden}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "An include reaches up a layer:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
