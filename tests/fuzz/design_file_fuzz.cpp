// Design files of arbitrary bytes, read by both programs as File > Open design reads them.
//
// Oracle: a refused file gets a message that names it; an accepted file's settings, written
// again, read back as the same settings to the last bit and are written the same way; taken
// into a document (through the commands the windows use, with the design pass) they are the
// document's settings, with ordered, finite bands inside the limits.

#include "app/design_settings.h"
#include "document/design_file.h"
#include "fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Program program : {Program::Tapsmith, Program::Polesmith}) {
        const DesignFileRead read = readDesignFileText(text, "fuzz.design", program);
        if (!read.settings) {
            FUZZ_CHECK(read.problem.rfind("fuzz.design", 0) == 0, read.problem);
            continue;
        }
        const DesignSettings& settings = *read.settings;
        FUZZ_CHECK(settings.program == program, "the program");
        const std::string written = designFileText(settings);
        const DesignFileRead again = readDesignFileText(written, "again", program);
        FUZZ_CHECK(again.settings && *again.settings == settings, written + again.problem);
        FUZZ_CHECK(designFileText(*again.settings) == written, written);

        FuzzSession s(program);
        // A file sized by fit searches sizes up to 64 only: in fixed point a search where no
        // size meets designs every allowed size, minutes of work for one input.
        applyDesignSettings(s.cycle, settings, 64);
        FUZZ_CHECK(designSettingsOf(*s.doc, s.ui.sizeBox) == settings, written);
        checkBands(*s.doc, "a design file\n" + written);
    }
    return 0;
}
