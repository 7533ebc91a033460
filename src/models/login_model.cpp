/*
 * Builds the sign-in answer from JSON. LoginModel::fromJson passes the envelope to readAnswer,
 * which calls UserData::fromJson when "data" is present and not null; a misfit in either layer
 * fails the whole answer.
 */
#include "models/login_model.h"

#include "models/record_reader.h"

Result<LoginModel::UserData> LoginModel::UserData::fromJson(const Json::Object &json)
{
    RecordReader read(json);
    UserData user;
    // A misfit does not stop the reads. Later ones still run, and finish then returns the first
    // error in place of the partly filled user.
    user.id = read.integer("id");
    user.name = read.text("name");
    user.email = read.text("email");
    user.username = read.text("username");
    user.phone = read.optionalText("phone");
    user.roles = read.list("roles");
    user.rolesName = read.list("roles_name");
    user.image = read.optionalText("image");
    user.lang = read.optionalText("lang");
    user.token = read.text("token");
    user.customer = read.optionalRecord("customer", &CustomerData::fromJson);
    user.organizationName = read.optionalText("organizationName");
    user.permissions = read.list("permissions");
    user.slug = read.optionalText("slug");
    user.prefix = read.optionalText("prefix");
    // flag records no failure, so these four members cannot reject a sign-in.
    user.phoneEnabled = read.flag("phone_enabled");
    user.organizationPhoneEnabled = read.flag("organization_phone_enabled");
    user.hasPhoneSettings = read.flag("has_phone_settings");
    user.hasPbxConfiguration = read.flag("has_pbx_configuration");
    user.record = json;
    return read.finish(std::move(user));
}

Result<LoginModel> LoginModel::fromJson(const Json::Object &json)
{
    return readAnswer<LoginModel>(json);
}
