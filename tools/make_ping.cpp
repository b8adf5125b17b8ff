// Writes ping.wav: a short, soft two-partial bell tone, 16-bit mono PCM.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Writes v low byte first, the little-endian order that RIFF fields use; 44100 (0xAC44) becomes 44
// AC 00 00.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void PutU16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ping OUTPUT.wav\n");
        return 2;
    }
    constexpr std::uint32_t kRate = 22050;
    constexpr double kSeconds = 0.35;
    constexpr double kPi = 3.14159265358979323846;
    // 22050 × 0.35 = 7717.5, truncated to 7717 samples, which come to 15434 data bytes.
    const auto count = static_cast<std::uint32_t>(kRate * kSeconds);

    std::vector<unsigned char> samples;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Rises linearly from 0 to 1 over the first 4 ms (about 88 samples), so the tone does not
        // start at full level.
        const double attack = std::fmin(1.0, t / 0.004);
        const double envelope = attack * std::exp(-t * 11.0);
        // The upper partial is exactly an octave up (3136 = 2 × 1568) and fades faster, e^-20t
        // against the envelope's e^-11t.
        const double tone = 0.75 * std::sin(2 * kPi * 1568.0 * t)
                          + 0.25 * std::sin(2 * kPi * 3136.0 * t) * std::exp(-t * 20.0);
        // The partial weights sum to 1 and the envelope never exceeds 1, so after the 0.5 factor
        // the magnitude stays at or below 16384, inside int16.
        const auto value = static_cast<std::int16_t>(std::lround(tone * envelope * 0.5 * 32767));
        PutU16(samples, static_cast<std::uint16_t>(value));
    }

    std::vector<unsigned char> file;
    for (char c : {'R', 'I', 'F', 'F'})
        file.push_back(static_cast<unsigned char>(c));
    // The size counts the bytes after this field: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header, then the 15434 sample bytes.
    PutU32(file, static_cast<std::uint32_t>(36 + samples.size()));
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        file.push_back(static_cast<unsigned char>(c));
    PutU32(file, 16);        // format chunk size
    PutU16(file, 1);         // PCM
    PutU16(file, 1);         // mono
    PutU32(file, kRate);
    PutU32(file, kRate * 2); // bytes per second
    PutU16(file, 2);         // bytes per frame
    PutU16(file, 16);        // bits per sample
    for (char c : {'d', 'a', 't', 'a'})
        file.push_back(static_cast<unsigned char>(c));
    PutU32(file, static_cast<std::uint32_t>(samples.size()));
    file.insert(file.end(), samples.begin(), samples.end());

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return (std::fclose(out) == 0 && ok) ? 0 : 1;
}
