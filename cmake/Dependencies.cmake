# Every dependency comes from a Debian package installed by scripts/install-deps.sh.
find_package(Threads REQUIRED)

set(Boost_NO_WARN_NEW_VERSIONS ON)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS
  log log_setup program_options thread filesystem regex date_time system chrono atomic)
# Header-only parts (Asio, UUID, Lockfree, TypeIndex) come with Boost::headers.
add_library(tavrin_boost INTERFACE)
target_link_libraries(tavrin_boost INTERFACE
  Boost::headers Boost::log Boost::log_setup Boost::program_options Boost::thread
  Boost::filesystem Boost::regex Boost::date_time Boost::system Boost::chrono Boost::atomic)
target_compile_definitions(tavrin_boost INTERFACE
  BOOST_LOG_DYN_LINK BOOST_ASIO_NO_DEPRECATED BOOST_BIND_GLOBAL_PLACEHOLDERS
  BOOST_THREAD_VERSION=4)

find_package(OpenSSL 3 REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation Net NetSSL Crypto Util XML JSON)
find_package(Protobuf REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
pkg_check_modules(OPENH264 REQUIRED IMPORTED_TARGET openh264)
# OpenGL ES 3 and EGL: the GLES video renderer draws through them into offscreen surfaces.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
# Ogg muxing and demuxing of the audio interop tests.
pkg_check_modules(AVFORMAT REQUIRED IMPORTED_TARGET libavformat)
# Mixing and resampling of the Linux stand-in of the platform audio units.
pkg_check_modules(SWRESAMPLE REQUIRED IMPORTED_TARGET libswresample libavutil)
find_library(YUV_LIBRARY yuv REQUIRED)
find_path(YUV_INCLUDE_DIR libyuv.h REQUIRED)
add_library(tavrin_yuv INTERFACE)
target_link_libraries(tavrin_yuv INTERFACE ${YUV_LIBRARY})
target_include_directories(tavrin_yuv SYSTEM INTERFACE ${YUV_INCLUDE_DIR})

find_path(WEBSOCKETPP_INCLUDE_DIR websocketpp/client.hpp REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)

if(TAVRIN_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
# libsrtp2: the independent SRTP peer of the protection tests and benchmarks, never of the SDK.
if(TAVRIN_BUILD_TESTS OR TAVRIN_BUILD_BENCH)
  pkg_check_modules(SRTP2 REQUIRED IMPORTED_TARGET libsrtp2)
endif()
if(TAVRIN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
