/*
 * Looks up the zip library's functions by name at the first call and keeps them in one table for
 * the rest of the run. A failed lookup leaves no half-filled table behind, since the static exists
 * only once the whole lambda has returned.
 */
#include "platform/ZipLibrary.h"

#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"

namespace plat {

const ZipLibrary& zipLibrary() {
    static const ZipLibrary library = [] {
        // This loader object is gone before a caller uses the first pointer, so the table relies
        // on the library staying in memory without it.
        const OnDemandLibrary loaded(runtime_library::Zip, "zip archive");
        ZipLibrary functions{};
        loaded.bind(functions.zip_close, "zip_close");
        loaded.bind(functions.zip_discard, "zip_discard");
        loaded.bind(functions.zip_error_code_zip, "zip_error_code_zip");
        loaded.bind(functions.zip_error_fini, "zip_error_fini");
        loaded.bind(functions.zip_error_init_with_code, "zip_error_init_with_code");
        loaded.bind(functions.zip_error_strerror, "zip_error_strerror");
        loaded.bind(functions.zip_fclose, "zip_fclose");
        loaded.bind(functions.zip_file_add, "zip_file_add");
        loaded.bind(functions.zip_file_get_external_attributes, "zip_file_get_external_attributes");
        loaded.bind(functions.zip_file_strerror, "zip_file_strerror");
        loaded.bind(functions.zip_fopen_index, "zip_fopen_index");
        loaded.bind(functions.zip_fread, "zip_fread");
        loaded.bind(functions.zip_get_error, "zip_get_error");
        loaded.bind(functions.zip_get_name, "zip_get_name");
        loaded.bind(functions.zip_get_num_entries, "zip_get_num_entries");
        loaded.bind(functions.zip_open, "zip_open");
        // The field's type comes from zip.h but the name is plain text: the compiler does not
        // notice a name that belongs to another function.
        loaded.bind(functions.zip_register_progress_callback_with_state,
                    "zip_register_progress_callback_with_state");
        loaded.bind(functions.zip_set_file_compression, "zip_set_file_compression");
        loaded.bind(functions.zip_source_file, "zip_source_file");
        loaded.bind(functions.zip_source_free, "zip_source_free");
        loaded.bind(functions.zip_stat_index, "zip_stat_index");
        loaded.bind(functions.zip_stat_init, "zip_stat_init");
        loaded.bind(functions.zip_strerror, "zip_strerror");
        return functions;
    }();
    return library;
}

} // namespace plat
