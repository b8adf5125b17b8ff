/*
 * Splits a CSV line at its commas in one pass and refuses, with 0, any line holding a quote, CR or
 * LF, or more fields than `most`. Cuts records each field's view as the commas are found. With
 * SSE2 the line is compared 16 bytes at a time through byte masks, and anything left is read byte
 * by byte. Both paths note any byte with its top bit set for `ascii`.
 */
#include "core/reading/plain_fields.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Where the fields of a plain line end, gathered as the line is read.
class Cuts {
public:
    Cuts(QByteArrayView* fields, int most) : fields_(fields), most_(most) {}

    // A comma at `at`; false once there are more fields than room.
    bool Comma(const char* at)
    {
        // Refuses when the field this comma opens would exceed `most`. With most 3, commas at
        // count 0 and 1 pass, and a third comma at count 2 is refused. This keeps End's write
        // within the array.
        if (count_ + 1 >= most_)
            return false;
        fields_[count_++] = QByteArrayView(start_, at - start_);
        start_ = at + 1;
        return true;
    }

    void Begin(const char* at) { start_ = at; }
    int End(const char* at)
    {
        // The last field runs from the last cut to the end; a line without commas is one field,
        // and an empty line is one empty field.
        fields_[count_] = QByteArrayView(start_, at - start_);
        return count_ + 1;
    }

private:
    QByteArrayView* fields_;
    int most_;
    int count_ = 0;
    const char* start_ = nullptr;
};

} // namespace

int SplitPlainFields(QByteArrayView line, QByteArrayView* fields, int most, bool* ascii)
{
    const char* at = line.data();
    const char* const end = at + line.size();
    Cuts cuts(fields, most);
    cuts.Begin(at);
    bool high = false;
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    // Sixteen bytes at a time; the last block of a line of sixteen or more
    // ends with it, its bytes already seen left out.
    const auto block = [&](const char* from, unsigned fresh) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                                            _mm_or_si128(_mm_cmpeq_epi8(bytes, cr),
                                                         _mm_cmpeq_epi8(bytes, lf)));
        // A quote, CR or LF among the unseen bytes makes the line not plain.
        if ((static_cast<unsigned>(_mm_movemask_epi8(breaks)) & fresh) != 0)
            return false;
        // movemask gathers each byte's top bit, which is set exactly for bytes 0x80 and above.
        high = high || (static_cast<unsigned>(_mm_movemask_epi8(bytes)) & fresh) != 0;
        // Clearing the lowest bit each pass hands commas to Cuts in ascending order, which its
        // advancing start requires.
        for (unsigned commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)))
                             & fresh;
             commas != 0; commas &= commas - 1)
            if (!cuts.Comma(from + __builtin_ctz(commas)))
                return false;
        return true;
    };
    for (; end - at >= 16; at += 16)
        if (!block(at, 0xffffu))
            return 0;
    // A tail under 16 bytes is reread as the line's last 16, with the bytes already seen masked
    // off. For a 20-byte line, from is 4 and at - from is 12, so the mask is 0xf000 and only bytes
    // 16 to 19 count.
    if (at < end && line.size() >= 16) {
        const char* const from = end - 16;
        if (!block(from, 0xffffu & (0xffffu << (at - from))))
            return 0;
        at = end;
    }
#endif
    // Lines shorter than 16 bytes, or every line without SSE2, are read here.
    for (; at < end; ++at) {
        const char c = *at;
        if (c == '"' || c == '\r' || c == '\n')
            return 0;
        high = high || static_cast<unsigned char>(c) >= 0x80;
        if (c == ',' && !cuts.Comma(at))
            return 0;
    }
    *ascii = !high;
    return cuts.End(end);
}
