# Drawn label photos, shared by the label reader's test and its benchmark.
include_guard(GLOBAL)
add_library(drawn_labels STATIC ${CMAKE_CURRENT_LIST_DIR}/DrawnLabels.h ${CMAKE_CURRENT_LIST_DIR}/DrawnLabels.cpp)
target_link_libraries(drawn_labels PUBLIC enovarex_core Qt6::Gui)
target_include_directories(drawn_labels PUBLIC ${CMAKE_CURRENT_LIST_DIR})
