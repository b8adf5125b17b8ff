#include "core/values/ansi_text.h"

#include <QList>
#include <QStringView>
#include <array>

namespace {

// The characters of bytes 0x80 to 0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<unsigned char> AnsiByte(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    // The five bytes without a character stand for the control characters of
    // the same number, so that every byte reads back as it was.
    if (ch >= 0x80 && ch <= 0x9F && kHighControls[ch - 0x80] == 0)
        return static_cast<unsigned char>(ch);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

bool IsAnsiChar(char32_t ch)
{
    return AnsiByte(ch).has_value();
}

std::optional<QByteArray> ToAnsi(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t ch : QStringView(text).toUcs4()) {
        const std::optional<unsigned char> byte = AnsiByte(ch);
        if (!byte)
            return std::nullopt;
        bytes.append(static_cast<char>(*byte));
    }
    return bytes;
}

QString FromAnsi(QByteArrayView bytes)
{
    // Every byte is one UTF-16 unit, so the text is written in place at its
    // final length.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char16_t high = byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : 0;
        *out++ = high != 0 ? high : char16_t(byte);
    }
    return text;
}
