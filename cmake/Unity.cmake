# Unity builds: the sources of a target are compiled a few at a time, each group as one translation
# unit that includes them, so the headers they share are parsed, and the inline and template code they
# share is generated and instrumented, once per group instead of once per file. The tree keeps one
# class per file; only the build groups them.
#
# Groups never cross a folder, so a file added to one folder moves only that folder's groups (and
# the compiler cache keeps the others). A group includes its sources by their path under the source
# tree through a link in the build tree ("tavrin-source"), which no other include names: the include
# boundary between modules stays as it is, and the group files read the same in every clone, so that
# clones share the compiler cache. __FILE__ in an included source stays "<Module>/src/...".
#
# A group takes a folder's sources in name order up to a number of files and of bytes: the bytes keep
# the large sources (object factories, end-to-end tests) in small groups or alone, so that no group
# becomes the build's longest step or its largest in memory.
#
# Names at file scope of a source (anonymous namespaces, static functions, using-declarations, namespace
# aliases) share one translation unit with the other sources of its group. A name that two sources of a
# group both declare fails with a redefinition or an ambiguity naming both files: give it a name of its
# file's own (a file added to a folder can move that folder's groups).
option(TAVRIN_UNITY_BUILD "Compile sources in groups (unity build)" ON)
# Libraries are not grouped by default: a program that needs one class of a group links the whole
# group from the archive, and all that the group needs in turn, which under the sanitizers (whose
# registration of globals keeps every object's data and code alive) made the test programs of an ASan
# tree 34 GB instead of 5 GB for a gain of about a fifth of the build. A larger batch suits a quick
# local build with disk to spare.
set(TAVRIN_UNITY_LIBRARY_BATCH 1 CACHE STRING "Library sources per unity group, at most (1: not grouped)")
set(TAVRIN_UNITY_TEST_BATCH 4 CACHE STRING "Test and benchmark sources per unity group, at most")
set(TAVRIN_UNITY_GROUP_BYTES 45000 CACHE STRING "Source bytes per unity group, at most (a larger source is alone)")

set(TAVRIN_UNITY_ROOT ${PROJECT_BINARY_DIR}/unity-root)
if(TAVRIN_UNITY_BUILD)
  file(MAKE_DIRECTORY ${TAVRIN_UNITY_ROOT})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${TAVRIN_UNITY_ROOT}/tavrin-source SYMBOLIC)
  # The path as the compiler sees it, absolute, or relative to the build folder when ccache rewrites it.
  add_compile_options(-fmacro-prefix-map=${TAVRIN_UNITY_ROOT}/tavrin-source/= -fmacro-prefix-map=unity-root/tavrin-source/=)
endif()

# tavrin_unity_sources(<out_var> <target> <batch> <sources...>): the sources to give the target, grouped
# when unity builds are on. A source with compile options of its own is compiled alone.
function(tavrin_unity_sources out_var target batch)
  set(sources ${ARGN})
  set(bytes ${TAVRIN_UNITY_GROUP_BYTES})
  if(NOT TAVRIN_UNITY_BUILD OR batch LESS 2)
    set(${out_var} ${sources} PARENT_SCOPE)
    return()
  endif()
  set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(result)
  set(written)
  # Sources with compile options or definitions of their own are compiled alone; the others are
  # grouped per folder.
  set(groupable)
  set(folders)
  foreach(source ${sources})
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    if(options OR definitions)
      list(APPEND result ${source})
    else()
      list(APPEND groupable ${source})
      get_filename_component(folder ${source} DIRECTORY)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  foreach(folder ${folders})
    set(members)
    foreach(source ${groupable})
      get_filename_component(source_folder ${source} DIRECTORY)
      if(source_folder STREQUAL folder)
        list(APPEND members ${source})
      endif()
    endforeach()
    list(SORT members)
    # Named after the folder and their place in it, so a change in one folder renames nothing else.
    file(RELATIVE_PATH folder_name ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
    string(REPLACE "/" "_" folder_name "${folder_name}")
    set(index 0)
    set(group)
    set(group_bytes 0)
    foreach(member ${members} "")
      set(member_bytes 0)
      if(member)
        file(SIZE ${member} member_bytes)
      endif()
      list(LENGTH group length)
      math(EXPR with_member "${group_bytes} + ${member_bytes}")
      if(length GREATER 0 AND (NOT member OR length EQUAL batch OR with_member GREATER bytes))
        if(length EQUAL 1)
          list(APPEND result ${group})
        else()
          set(content "// Generated: one translation unit of ${target}.\n")
          foreach(grouped ${group})
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${grouped})
            string(APPEND content "#include \"tavrin-source/${relative}\"\n")
          endforeach()
          set(unity_file ${unity_dir}/${folder_name}_${index}.cpp)
          math(EXPR index "${index} + 1")
          set(existing "")
          if(EXISTS ${unity_file})
            file(READ ${unity_file} existing)
          endif()
          if(NOT existing STREQUAL content)
            file(WRITE ${unity_file} "${content}")
          endif()
          list(APPEND written ${unity_file})
          list(APPEND result ${unity_file})
        endif()
        set(group)
        set(group_bytes 0)
      endif()
      if(member)
        list(APPEND group ${member})
        math(EXPR group_bytes "${group_bytes} + ${member_bytes}")
      endif()
    endforeach()
  endforeach()
  # Group files of an earlier configure that are no longer used would only confuse a reader.
  file(GLOB stale ${unity_dir}/*.cpp)
  foreach(file ${stale})
    if(NOT file IN_LIST written)
      file(REMOVE ${file})
    endif()
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# tavrin_unity_include(<target>): the group files find their sources through the link.
function(tavrin_unity_include target)
  if(TAVRIN_UNITY_BUILD)
    target_include_directories(${target} AFTER PRIVATE ${TAVRIN_UNITY_ROOT})
  endif()
endfunction()
