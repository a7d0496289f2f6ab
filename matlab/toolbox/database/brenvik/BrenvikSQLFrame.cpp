// Readers and result makers of the SQL row commands, shared with the value commands.
#include "BrenvikSQLFrame.h"

#include "BrenvikTypes.h"

BrenvikWantedType BrenvikReadWantedType(const mxArray *array, const char *message) {
    BrenvikNameOrNumber type = BrenvikReadNameOrNumber(array, message, "TypeName");
    if (type.isName()) return {BrenvikString2Type(type.name), true};
    return {BrenvikSignedForm(type.number), type.number != 0.0};
}

int32_t BrenvikReadListOffset(const mxArray *array, const char *message) {
    BrenvikNameOrNumber offset = BrenvikReadNameOrNumber(array, message, "OffsetName");
    if (offset.isName()) return BrenvikString2Offset(offset.name);
    return static_cast<int32_t>(BrenvikUnsignedForm(offset.number));
}

mxArray *BrenvikPlaceText(const void *place, std::size_t size) {
    const char *bytes = static_cast<const char *>(place);
    std::size_t length = 0;
    while (bytes && length < size && bytes[length] != '\0') ++length;
    // Room for the NUL that the place may lack; the host reclaims it.
    char *text = static_cast<char *>(mxCalloc(length + 1, 1));
    if (length) std::memcpy(text, bytes, length);
    return mxCreateString(text);
}
