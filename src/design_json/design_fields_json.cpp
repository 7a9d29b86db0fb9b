#include "design_json/design_fields_json.h"

namespace kvr {

void AddCommRecordFields(nlohmann::ordered_json& j, const CommSettings& c) {
    j["baudrate"] = c.Baudrate;
    j["timeOut"] = c.TimeOut;
    j["ethernetLocalPort"] = c.EthernetLocalPort;
    j["ethernetFavoritesId"] = c.EthernetFavoritesID;
    j["numRetries"] = c.NumRetries;
    j["commPort"] = c.CommPort;
    j["connectionType"] = c.ConnectionType;
    j["networkId"] = c.NetworkID;
}

void AddOptionFlags(nlohmann::ordered_json& j, const clsProject& p) {
    j["syncRtc"] = p.SyncRTC;
    j["backupDlus"] = p.BurnApp;
    j["withUpload"] = p.WithUpload;
    j["userPrompt"] = p.UserPrompt;
    j["allowTaskSelection"] = p.AllowSelectTask;
    j["withDataTables"] = p.WithDataTables;
}

} // namespace kvr
