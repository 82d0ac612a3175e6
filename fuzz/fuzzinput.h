#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Turning a fuzzer's bytes into the texts the program reads.

/**
 * The input as text. The first byte chooses the reading: bit 0 reads the rest as UTF-16 (so that lone
 * surrogates and NULs come through as such) instead of UTF-8; bit 1 repeats the text until it is longer
 * than any control holds (a line edit takes 32767 characters, a text field 255).
 */
inline QString fuzzText(const uint8_t* data, size_t size)
{
    if (size == 0)
        return QString();
    const uint8_t mode = data[0];
    ++data;
    --size;
    QString text = (mode & 1) ? QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2))
                              : QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if ((mode & 2) && !text.isEmpty()) {
        constexpr qsizetype longerThanAnyControl = 40000;
        text = text.repeated(longerThanAnyControl / text.size() + 1);
    }
    return text;
}

/** The text split into at most maxParts pieces at a separator (for inputs of several fields). */
inline QStringList fuzzFields(const QString& text, QChar separator, int maxParts)
{
    QStringList parts = text.split(separator);
    while (parts.size() > maxParts)
        parts.removeLast();
    return parts;
}

/** Stops the run with a message when an invariant does not hold: the fuzzer records the input. */
#define FUZZ_ASSERT(cond)                                                                                    \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);                \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
