// Applying one environment row to the configuration file.
#include <string.h>

#include "sysconfig/config_file.h"

namespace {

// The variable's current value, then the merged value.
CHAR currentValue[CONFIG_VALUE_SIZE];

}  // namespace

USHORT UpdateVariable(PCSZ name, PCSZ contribution, USHORT form, USHORT mode) {
    USHORT found = FindDefinition(name, currentValue, form);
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
    if (strstr(currentValue, contribution)) return 0;
    // An existing TMP is the user's choice and stays as it is.
    if (strcmp(name, "TMP") == 0) return 0;

    ULONG length = strlen(currentValue);
    BOOL separator = length > 0 && currentValue[length - 1] != ';';
    if (length + (separator ? 1 : 0) + strlen(contribution) >= CONFIG_VALUE_SIZE) return ERROR_BUFFER_OVERFLOW;
    if (separator) strcat(currentValue, ";");
    strcat(currentValue, contribution);
    return ReplaceDefinitionValue(name, currentValue, form);
}
