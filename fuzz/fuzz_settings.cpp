// The settings window's texts: the poll delay, the klokk-in counter, and initials and login names,
// which name the user's files, tables and columns.
#include "company/settings.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzzText(data, size);

    const int seconds = PollDelaySeconds(text);
    FUZZ_ASSERT(seconds >= 1);
    CounterValue(text);

    const QString initials = NormalInitials(text);
    const bool valid = ValidInitials(text);
    FUZZ_ASSERT(valid == InitialsProblem(text).isEmpty());
    if (valid) {
        // Initials name files and SQL identifiers: no separators, quotes, dots or control characters.
        FUZZ_ASSERT(!initials.isEmpty() && initials.size() <= 20);
        for (const QChar c : initials)
            FUZZ_ASSERT(c.isLetterOrNumber());
        // Kept initials read again name the same files.
        FUZZ_ASSERT(NormalInitials(initials) == initials);
        FUZZ_ASSERT(ValidInitials(initials));
    }
    return 0;
}
