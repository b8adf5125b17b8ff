#pragma once
// Text inside the data files is single-byte Windows-1252, whatever the system.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Whether Windows-1252 has a byte for this character.
bool IsAnsiChar(char32_t ch);

// The Windows-1252 bytes of the text; nullopt when a character has none.
std::optional<QByteArray> ToAnsi(const QString& text);

// Whether every byte is below 0x80: such bytes read as the same text in
// Windows-1252 and UTF-8 alike, one character a byte.
inline bool IsAscii(QByteArrayView bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

// The letter in lower case for A-Z, any other character as it is: the case
// the file systems the data comes from ignore in names.
inline char16_t FoldAsciiLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Windows-1252 bytes as text. The five bytes that the code page leaves
// undefined stand for the control characters of the same number, both ways.
QString FromAnsi(QByteArrayView bytes);
