# tavrin_add_protos(<target> <proto files...>)
# Generates C++ for the given .proto files into the build tree with protoc and adds them to the
# target. Messages are built for the lite runtime (files say "option optimize_for = LITE_RUNTIME").
function(tavrin_add_protos target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/proto)
  file(MAKE_DIRECTORY ${out_dir})
  set(generated)
  foreach(proto ${ARGN})
    get_filename_component(abs ${proto} ABSOLUTE)
    get_filename_component(proto_dir ${abs} DIRECTORY)
    get_filename_component(stem ${abs} NAME_WE)
    set(cc ${out_dir}/${stem}.pb.cc)
    set(h ${out_dir}/${stem}.pb.h)
    add_custom_command(
      OUTPUT ${cc} ${h}
      COMMAND protobuf::protoc --cpp_out=${out_dir} -I ${proto_dir} ${abs}
      DEPENDS ${abs} protobuf::protoc
      COMMENT "protoc ${stem}.proto"
      VERBATIM)
    list(APPEND generated ${cc})
  endforeach()
  target_sources(${target} PRIVATE ${generated})
  target_include_directories(${target} PUBLIC ${out_dir})
  target_link_libraries(${target} PUBLIC protobuf::libprotobuf-lite)
  # Generated code is not ours to keep warning-free.
  set_source_files_properties(${generated} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
