# Compiling in batches: the sources of a target go to the compiler eight at a time, one
# translation unit a batch, so a clean build reads the large headers (the standard library,
# GoogleTest, Qt) once a batch instead of once a file. A batch file includes its sources by
# their path below the checkout, and the checkout is on the include path, so the batch
# files read the same in every clone and the compiler cache finds their objects again.
# Names at namespace scope, even in an anonymous namespace, must differ between the files
# of one target.
set(KESTROVA_BATCH_SIZE 8)

function(kestrova_compile_in_batches target)
  if(NOT KESTROVA_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(files "")
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$")
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND files ${path})
    endif()
  endforeach()
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()

  set(batches "")
  set(text "")
  set(inBatch 0)
  set(position 0)
  foreach(path ${files})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR inBatch "${inBatch} + 1")
    math(EXPR position "${position} + 1")
    if(inBatch EQUAL KESTROVA_BATCH_SIZE OR position EQUAL count)
      list(LENGTH batches number)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_batch_${number}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}")
      list(APPEND batches ${batch})
      set(text "")
      set(inBatch 0)
    endif()
  endforeach()

  set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
