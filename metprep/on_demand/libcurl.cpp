// libcurl's functions that downloads use, loaded on first use: libcurl
// brings its TLS, HTTP/2, SSH and LDAP libraries with it, which a run that
// downloads nothing should not map and relocate at its start.
//
// curl_easy_setopt and curl_easy_getinfo take one argument after the
// option, of the type the option's number range gives (curl.h's
// CURLOPTTYPE_*); it is passed on as that type.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "metprep/on_demand/shared_library.h"

namespace {

void* Curl(const char* symbol) {
  return metprep::on_demand::Symbol("libcurl.so.4", "libcurl4", "to download the archives' files", symbol);
}

}  // namespace

METPREP_ON_DEMAND(Curl, CURLcode, curl_global_init, (long flags), (flags))
METPREP_ON_DEMAND(Curl, CURL*, curl_easy_init, (void), ())
METPREP_ON_DEMAND(Curl, void, curl_easy_cleanup, (CURL * curl), (curl))
METPREP_ON_DEMAND(Curl, void, curl_easy_reset, (CURL * curl), (curl))
METPREP_ON_DEMAND(Curl, CURLcode, curl_easy_perform, (CURL * curl), (curl))
METPREP_ON_DEMAND(Curl, const char*, curl_easy_strerror, (CURLcode code), (code))

extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  using Function = CURLcode (*)(CURL*, CURLoption, ...);
  static const auto function = reinterpret_cast<Function>(Curl("curl_easy_setopt"));
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = function(curl, option, va_arg(arguments, long));
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    result = function(curl, option, va_arg(arguments, curl_off_t));
  } else {
    // Objects, strings, function pointers and blobs: all passed as a pointer.
    result = function(curl, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return result;
}

extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  using Function = CURLcode (*)(CURL*, CURLINFO, ...);
  static const auto function = reinterpret_cast<Function>(Curl("curl_easy_getinfo"));
  va_list arguments;
  va_start(arguments, info);
  const CURLcode result = function(curl, info, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}
