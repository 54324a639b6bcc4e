# Saving pages as pictures: names, picture writers and the run in the core, the dialog beside them.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ExportNaming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageRangeList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveInputCheck.cpp
)
# Drawing pages into pictures and writing them.
target_sources(pagelark_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ExportRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PagePicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureWriter.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SavePicturesDialog.cpp
  )
endif()
