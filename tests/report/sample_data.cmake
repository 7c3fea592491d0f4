# The sample listing's data maker, one library for the report tests and the
# report benchmark; included from both, defined once.
if(NOT TARGET velmora_report_sample)
  add_library(velmora_report_sample STATIC ${CMAKE_CURRENT_LIST_DIR}/sample_data.cpp)
  target_include_directories(velmora_report_sample PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(velmora_report_sample PUBLIC velmora_dao velmora_text PRIVATE velmora_warnings)
endif()
