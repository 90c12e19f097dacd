// libzip's functions that reading sounding archives uses, loaded on first
// use: libzip brings libcrypto and libbz2 with it, which cost every metprep
// run about two milliseconds of start when linked.
#include <zip.h>

#include "metprep/on_demand/shared_library.h"

namespace {

// Defines libzip's functions under their own names, as forwarders to the real ones. A forwarder's
// first call asks Zip for the address of its namesake, keeps it in a static of its own and calls
// through it; later calls skip the lookup. So zip_open followed by zip_fread makes two lookups,
// both in the one loaded library. When the library or the function is missing, the
// std::runtime_error leaves through whichever zip function was called, and because its static is
// then still unset, the next call of that function tries again.
void* Zip(const char* symbol) {
  // Nothing is cached here: dlopen of a library that is already loaded gives the same handle back,
  // and the address is kept by the forwarder. The last two fixed strings only shape the error
  // text. The purpose must read on from "which metprep needs", as in "cannot load libzip.so.4,
  // which metprep needs to read zip archives of soundings", and libzip4 is the package the message
  // says to install.
  return metprep::on_demand::Symbol("libzip.so.4", "libzip4", "to read zip archives of soundings", symbol);
}

}  // namespace

// Subtle: the parameter lists are written as in zip.h, so that a change of
// the library's declarations fails the build instead of a call.
METPREP_ON_DEMAND(Zip, int, zip_close, (zip_t * archive), (archive))
METPREP_ON_DEMAND(Zip, void, zip_discard, (zip_t * archive), (archive))
METPREP_ON_DEMAND(Zip, zip_error_t*, zip_get_error, (zip_t * archive), (archive))
METPREP_ON_DEMAND(Zip, int, zip_error_code_zip, (const zip_error_t* error), (error))
METPREP_ON_DEMAND(Zip, int, zip_error_code_system, (const zip_error_t* error), (error))
METPREP_ON_DEMAND(Zip, void, zip_error_fini, (zip_error_t * error), (error))
METPREP_ON_DEMAND(Zip, void, zip_error_init, (zip_error_t * error), (error))
METPREP_ON_DEMAND(Zip, void, zip_error_init_with_code, (zip_error_t * error, int code), (error, code))
METPREP_ON_DEMAND(Zip, const char*, zip_error_strerror, (zip_error_t * error), (error))
METPREP_ON_DEMAND(Zip, int, zip_fclose, (zip_file_t * file), (file))
METPREP_ON_DEMAND(Zip, zip_error_t*, zip_file_get_error, (zip_file_t * file), (file))
METPREP_ON_DEMAND(Zip, const char*, zip_file_strerror, (zip_file_t * file), (file))
METPREP_ON_DEMAND(Zip, zip_file_t*, zip_fopen, (zip_t * archive, const char* name, zip_flags_t flags),
                  (archive, name, flags))
METPREP_ON_DEMAND(Zip, zip_file_t*, zip_fopen_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                  (archive, index, flags))
METPREP_ON_DEMAND(Zip, zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t size),
                  (file, buffer, size))
METPREP_ON_DEMAND(Zip, const char*, zip_get_name, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                  (archive, index, flags))
METPREP_ON_DEMAND(Zip, zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags), (archive, flags))
METPREP_ON_DEMAND(Zip, zip_int64_t, zip_name_locate, (zip_t * archive, const char* name, zip_flags_t flags),
                  (archive, name, flags))
METPREP_ON_DEMAND(Zip, zip_t*, zip_open, (const char* path, int flags, int* error), (path, flags, error))
METPREP_ON_DEMAND(Zip, zip_t*, zip_open_from_source, (zip_source_t * source, int flags, zip_error_t* error),
                  (source, flags, error))
METPREP_ON_DEMAND(Zip, zip_source_t*, zip_source_buffer_create,
                  (const void* data, zip_uint64_t size, int free_data, zip_error_t* error),
                  (data, size, free_data, error))
METPREP_ON_DEMAND(Zip, zip_source_t*, zip_source_file_create,
                  (const char* path, zip_uint64_t start, zip_int64_t length, zip_error_t* error),
                  (path, start, length, error))
METPREP_ON_DEMAND(Zip, void, zip_source_free, (zip_source_t * source), (source))
METPREP_ON_DEMAND(Zip, void, zip_source_keep, (zip_source_t * source), (source))
METPREP_ON_DEMAND(Zip, int, zip_stat_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
                  (archive, index, flags, stat))
METPREP_ON_DEMAND(Zip, void, zip_stat_init, (zip_stat_t * stat), (stat))
METPREP_ON_DEMAND(Zip, const char*, zip_strerror, (zip_t * archive), (archive))
