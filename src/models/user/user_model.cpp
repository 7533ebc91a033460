/*
 * Parses the account answer: readAnswer handles the outer object, while UserData::fromJson reads
 * the user's fields and passes CustomerData::fromJson along for the nested customer, so a read
 * failure surfaces only in finish.
 */
#include "models/user/user_model.h"

#include "models/record_reader.h"

Result<UserModel::UserData> UserModel::UserData::fromJson(const Json::Object &json)
{
    RecordReader read(json);
    UserData user;
    user.id = read.integer("id");
    user.name = read.text("name");
    user.email = read.text("email");
    user.username = read.text("username");
    user.roles = read.list("roles");
    user.organicationName = read.optionalText("organicationName");
    user.image = read.optionalText("image");
    user.customer = read.optionalRecord("customer", &CustomerData::fromJson);
    return read.finish(std::move(user));
}

Result<UserModel> UserModel::fromJson(const Json::Object &json)
{
    return readAnswer<UserModel>(json);
}
