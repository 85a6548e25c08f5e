add_executable(export_baseline ${CMAKE_CURRENT_SOURCE_DIR}/export_baseline.cpp
                               ${CMAKE_SOURCE_DIR}/sprites/catalogue.cpp)
target_include_directories(export_baseline PRIVATE ${CMAKE_SOURCE_DIR})
