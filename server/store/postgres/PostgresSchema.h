// The PostgreSQL schema, as numbered migrations recorded in the table "schema_version".
#pragma once

#include <pqxx/connection>
#include <string>

namespace tangle::server {

// Brings the database to this server's schema in one transaction. Servers starting at once
// on one database take turns (an advisory lock), so each step runs once. Throws when the
// database was made by a newer server; `database` names it in that message.
void MigratePostgres(pqxx::connection& connection, const std::string& database);

} // namespace tangle::server
