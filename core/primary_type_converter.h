// KAM_PrimaryTypeConverter: the byte-order hook and the little-endian encoding of numbers.
#pragma once

#include <cstdint>

// Byte-order hook for the numbers of the binary stream. The byte form is little-endian on every host:
// integers are encoded by shifts, which do not depend on the host's byte order, and floats and doubles
// are copied from memory after passing through ConvertFloat / ConvertDouble, which reverse their bytes
// on a big-endian host.
class KAM_PrimaryTypeConverter {
public:
    KAM_PrimaryTypeConverter();
    virtual ~KAM_PrimaryTypeConverter() = default;
    virtual int16_t ConvertShort(const int16_t* value) = 0;
    virtual int32_t ConvertInt(const int32_t* value) = 0;
    virtual int32_t ConvertLong(const int32_t* value) = 0;  // 32 bits, as a Windows long
    virtual int64_t ConvertInt64(const int64_t* value) = 0;
    virtual float ConvertFloat(const float* value) = 0;
    virtual double ConvertDouble(const double* value) = 0;

    // Size table of the target platform (a 64-bit Windows process)
    int SizeOfShort() const { return m_sizeShort; }
    int SizeOfInt() const { return m_sizeInt; }
    int SizeOfLong() const { return m_sizeLong; }
    int SizeOfInt64() const { return m_sizeInt64; }
    int SizeOfFloat() const { return m_sizeFloat; }
    int SizeOfDouble() const { return m_sizeDouble; }

private:
    int m_sizeShort, m_sizeInt, m_sizeLong, m_sizeInt64, m_sizeFloat, m_sizeDouble;
};

class KAM_TrivialPrimaryTypeConverter : public KAM_PrimaryTypeConverter {
public:
    int16_t ConvertShort(const int16_t* value) override { return *value; }
    int32_t ConvertInt(const int32_t* value) override { return *value; }
    int32_t ConvertLong(const int32_t* value) override { return *value; }
    int64_t ConvertInt64(const int64_t* value) override { return *value; }
    float ConvertFloat(const float* value) override { return *value; }
    double ConvertDouble(const double* value) override { return *value; }
};

class KAM_SwappingPrimaryTypeConverter : public KAM_PrimaryTypeConverter {
public:
    int16_t ConvertShort(const int16_t* value) override;
    int32_t ConvertInt(const int32_t* value) override;
    int32_t ConvertLong(const int32_t* value) override;
    int64_t ConvertInt64(const int64_t* value) override;
    float ConvertFloat(const float* value) override;
    double ConvertDouble(const double* value) override;

private:
    unsigned char m_scratch[8] = {};
};

// Installs the converter for this host and checks the size table; the outcome is also recorded.
bool InitPrimaryTypeConverter();
// Whether a size check has passed.
bool IsPrimaryTypeCheckPassed();
// The installed converter; installs it first when none is.
KAM_PrimaryTypeConverter& GetPrimaryTypeConverter();

// Encoders over a byte buffer: each returns the bytes it fills or reads, or KAM_BadPadding.
constexpr int KAM_BadPadding = -1;                             // DecodeLong: a padding byte is not 0
int EncodeInt(int32_t value, unsigned char* buffer);           // 4
int DecodeInt(const unsigned char* buffer, int32_t& value);    // 4
int EncodeUInt(uint32_t value, unsigned char* buffer);         // 4
int DecodeUInt(const unsigned char* buffer, uint32_t& value);  // 4
int EncodeLong(int32_t value, unsigned char* buffer);          // 8: the value, then 4 zero bytes
int DecodeLong(const unsigned char* buffer, int32_t& value);   // 8; KAM_BadPadding
int EncodeFloat(float value, unsigned char* buffer);           // 4
int DecodeFloat(const unsigned char* buffer, float& value);    // 4
int EncodeDouble(double value, unsigned char* buffer);         // 8 (0 when a double had no size)
int DecodeDouble(const unsigned char* buffer, double& value);  // 8
