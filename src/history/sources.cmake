# History: the lists of recent files and folders and their files.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HistoryList.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Histories.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryMenu.cpp
  )
endif()
