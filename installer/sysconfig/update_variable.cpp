// Applying one environment row to the configuration file.
#include <string.h>

#include <string_view>

#include "sysconfig/config_file.h"

namespace {

// The variable's current value, then the merged value.
CHAR currentValue[CONFIG_VALUE_SIZE];

}  // namespace

USHORT UpdateVariable(PCSZ name, PCSZ contribution, USHORT form, USHORT mode) {
    // The value is handled by its length: a zero byte in it is the user's
    // and is written back with the rest.
    ULONG length = 0;
    USHORT found = FindDefinition(name, currentValue, form, &length);
    if (mode == MODE_REPLACE) {
        if (found) return ReplaceDefinitionValue(name, contribution, form);
        return AppendDefinition(name, contribution, form);
    }

    if (!found) return AppendDefinition(name, contribution, form);
    // A value that cannot be read whole is not rewritten: a merge would cut
    // off what did not fit.
    if (found == DEFINITION_TOO_LONG) return ERROR_BUFFER_OVERFLOW;
    // Both are upper case: the file text is read upper-cased, and
    // contributions are built from upper-case parts.
    if (std::string_view(currentValue, length).find(contribution) != std::string_view::npos) return 0;
    // An existing TMP is the user's choice and stays as it is.
    if (strcmp(name, "TMP") == 0) return 0;

    BOOL separator = length > 0 && currentValue[length - 1] != ';';
    ULONG contributionLength = strlen(contribution);
    if (length + (separator ? 1 : 0) + contributionLength >= CONFIG_VALUE_SIZE) return ERROR_BUFFER_OVERFLOW;
    if (separator) currentValue[length++] = ';';
    memcpy(currentValue + length, contribution, contributionLength + 1);
    return ReplaceDefinitionValue(name, currentValue, form, length + contributionLength);
}
