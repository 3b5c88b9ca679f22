#include "cli/HandlerFrame.h"

namespace koTerminal {

void reportUnexpectedException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ExitException&) {
        // The test mode of exitProgram: the error has been reported already.
        throw;
    } catch (...) {
        exitProgram(unexpectedExceptionMessage(error));
    }
}

} // namespace koTerminal
