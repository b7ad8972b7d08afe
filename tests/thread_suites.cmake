# The suites that also run under ThreadSanitizer (`make tsan`, label `threads`): tests of objects and
# calls that threads share. Each source stays in its layer's program as well. To add a suite, add its
# source here, and its library below if none of these holds it.
set(KAM_THREAD_SUITE_SOURCES
  analysis/sections/section_threads_test.cpp
  analysis/sections/multi_sections_threads_test.cpp
  core/thread_pool_test.cpp
  analysis/shaded/shaded_curvature_threads_test.cpp
  analysis/matching/global_matching_threads_test.cpp
  core/thread_progress_info_test.cpp
  core/thread_test.cpp
  document/conversions/on_curve_on_surface_threads_test.cpp
  kernel/nurbs/surface_threads_test.cpp
  kernel/strips/shared_object_threads_test.cpp
  platform/rhino/rhino_object_threads_test.cpp
  platform/windows/win_mutex_test.cpp
  platform/windows/win_thread_test.cpp
  platform/windows/user/win_message_test.cpp
  platform/windows/user/win_modal_threads_test.cpp
  ui/progress_threads_test.cpp
  commands/selection/topological_selection_threads_test.cpp
  shell/file_dialog_threads_test.cpp
  ${PROJECT_SOURCE_DIR}/Rhino_WebGLPlugIn/file_dialog.cpp
)
# Only what the suites link is compiled: the kernel up to its fitting folder, the plane sections of faces
# (on the kernel alone), of the document layer
# the curve-on-surface objects (document/CMakeLists.txt), and the user interface for the progress
# display's suite (which brings the layers below it), and the global matching's worker with its analysis
# library.
set(KAM_THREAD_SUITE_LIBS analysis_matching analysis_sections kernel_fitting core platform_windows platform_opennurbs document_curve_on_surface ui analysis_shaded
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,kam_module_stub>")
list(APPEND KAM_THREAD_SUITE_LIBS analysis_section_analyses)
list(APPEND KAM_THREAD_SUITE_LIBS commands_selection)
list(APPEND KAM_THREAD_SUITE_LIBS webgl_writer platform_mfc platform_gdiplus)
