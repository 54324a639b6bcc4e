# The reader core (decoding, pagination, painting) and the reader window.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LineWrapper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PagePainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextDecoder.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AutoScroller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageRelayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TFrmPagelark.cpp
  )
endif()
