/*
 * Gives the application data temp folder from the platform layer unchanged.
 */
#include "store/app_temp_folder.h"

#include "platform/temp_folders.h"

std::string GetAppTempFolder() {
    return GetAppDataTempFolder();
}
