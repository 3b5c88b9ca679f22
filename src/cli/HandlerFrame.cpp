#include "cli/HandlerFrame.h"

#include <filesystem>
#include <variant>

namespace koTerminal {

void reportUnexpectedException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ExitException&) {
        // The test mode of exitProgram: the error has been reported already.
        throw;
    } catch (const std::filesystem::filesystem_error& e) {
        exitProgram(std::string("File system error: ") + escapeControl(e.what()));
    } catch (const std::bad_alloc&) {
        exitProgram(std::string("Out of memory."));
    } catch (const std::exception& e) {
        exitProgram(std::string("Unexpected error: ") + escapeControl(e.what()));
    } catch (...) {
        exitProgram(std::string("Unexpected error."));
    }
}

} // namespace koTerminal
