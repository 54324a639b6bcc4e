# Core: the folder listing and the pure part of a drop.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DropCollector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderListing.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
  )
endif()
