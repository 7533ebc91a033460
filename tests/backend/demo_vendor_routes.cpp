// The demo's vendors: office supplies, printing, courier and IT hardware
// vendors in Toronto, Montreal and Buffalo. The list, create and edit are the
// generic routes of the model "VendorForm".
#include "demo_backend.h"

namespace {

constexpr std::string_view vendors = R"([
  {"id": 31, "is_business": 1, "name": "Office Supply Depot", "email": "orders@officesupplydepot.example",
   "phone": "4165550131", "fax_number": "4165550199", "unit": "12", "address": "250 King St W", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5V 1J2",
   "other_addresses": [{"prov": "ON", "city": "Mississauga", "country": "CA", "unit": "B", "address": "6550 Mill Creek Dr", "postal": "L5N 0B2"}],
   "other_contacts": [{"name": "Priya Natarajan", "email": "priya@officesupplydepot.example", "phone": "+14165550132"},
                      {"name": "Marc Dubois", "email": "marc@officesupplydepot.example", "phone": "+14165550133"}],
   "created_at": "2026-09-02T14:05:11.000000Z", "updated_at": "2026-11-20T09:41:03.000000Z"},
  {"id": 32, "is_business": 1, "name": "Northern Paper Co.", "email": "sales@northernpaper.example",
   "phone": "4165550123", "fax_number": "4165550124", "unit": "4", "address": "120 Front St", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5J 2L7",
   "other_addresses": [], "other_contacts": [{"name": "Helen Park", "email": "helen@northernpaper.example", "phone": "4165550125"}],
   "created_at": "2026-09-10T10:00:00.000000Z", "updated_at": "2026-10-01T16:22:45.000000Z"},
  {"id": 33, "is_business": 0, "name": "Leah Fischer Stationery", "email": "leah@fischerstationery.example",
   "phone": "5145550147", "unit": "", "address": "3470 Rue Saint-Denis", "city": "Montreal", "prov": "QC",
   "country": "CA", "postal": "H2X 3L3", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-09-15T13:30:27.000000Z", "updated_at": "2026-09-15T13:30:27.000000Z"},
  {"id": 34, "is_business": 1, "name": "Presse Mont-Royal Printing", "email": "atelier@pressemontroyal.example",
   "phone": "5145550160", "fax_number": "5145550161", "unit": "200", "address": "5605 Av. de Gaspé", "city": "Montreal",
   "prov": "QC", "country": "CA", "postal": "H2T 2A4",
   "other_addresses": [{"prov": "QC", "city": "Laval", "country": "CA", "unit": "", "address": "1600 Boul. Le Corbusier", "postal": "H7S 1Y9"}],
   "other_contacts": [{"name": "Julien Roy", "email": "julien@pressemontroyal.example", "phone": "+15145550162"},
                      {"name": "Amélie Gagnon", "email": "amelie@pressemontroyal.example", "phone": "+15145550163"}],
   "created_at": "2026-09-21T08:12:00.000000Z", "updated_at": "2026-12-02T11:05:19.000000Z"},
  {"id": 35, "is_business": 1, "name": "Lakeshore Print & Sign", "email": "hello@lakeshoreprint.example",
   "phone": "4165550171", "unit": "3", "address": "2200 Lake Shore Blvd W", "city": "Toronto", "prov": "ON",
   "country": "CA", "postal": "M8V 1A4", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-10-03T15:45:10.000000Z", "updated_at": "2026-10-03T15:45:10.000000Z"},
  {"id": 36, "is_business": 0, "name": "Daniel Okafor Printing", "email": "daniel@okaforprinting.example",
   "phone": "7165550118", "unit": "", "address": "45 Elmwood Ave", "city": "Buffalo", "prov": "NY", "country": "US",
   "postal": "14201", "other_addresses": [], "other_contacts": [{"name": "Grace Okafor", "email": "grace@okaforprinting.example", "phone": "7165550119"}],
   "created_at": "2026-10-08T19:02:33.000000Z", "updated_at": "2026-11-11T12:00:00.000000Z"},
  {"id": 37, "is_business": 1, "name": "Rapid Courier Toronto", "email": "dispatch@rapidcourier.example",
   "phone": "4165550180", "fax_number": "4165550181", "unit": "Suite 5", "address": "88 Queens Quay W", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5J 0B8",
   "other_addresses": [{"prov": "ON", "city": "Toronto", "country": "CA", "unit": "Dock 2", "address": "1 Commissioners St", "postal": "M5A 1A1"}],
   "other_contacts": [{"name": "Sam Whitaker", "email": "sam@rapidcourier.example", "phone": "+14165550182"},
                      {"name": "Nadia Rahman", "email": "nadia@rapidcourier.example", "phone": "+14165550183"}],
   "created_at": "2026-10-12T07:30:00.000000Z", "updated_at": "2026-12-10T17:48:02.000000Z"},
  {"id": 38, "is_business": 1, "name": "Coursier Express Montréal", "email": "envois@coursierexpress.example",
   "phone": "5145550190", "unit": "", "address": "1000 Rue Sherbrooke O", "city": "Montreal", "prov": "QC",
   "country": "CA", "postal": "H3A 3G4", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-10-19T09:09:09.000000Z", "updated_at": "2026-10-19T09:09:09.000000Z"},
  {"id": 39, "is_business": 1, "name": "Niagara Frontier Couriers", "email": "ops@niagarafrontier.example",
   "phone": "7165550140", "fax_number": "7165550141", "unit": "", "address": "300 Pearl St", "city": "Buffalo",
   "prov": "NY", "country": "US", "postal": "14202",
   "other_addresses": [{"prov": "ON", "city": "Fort Erie", "country": "CA", "unit": "", "address": "1 Peace Bridge Plaza", "postal": "L2A 5N1"}],
   "other_contacts": [{"name": "Tom Kowalski", "email": "tom@niagarafrontier.example", "phone": "+17165550142"},
                      {"name": "Rosa Alvarez", "email": "rosa@niagarafrontier.example", "phone": "+17165550143"}],
   "created_at": "2026-10-25T21:14:50.000000Z", "updated_at": "2026-11-30T08:20:11.000000Z"},
  {"id": 40, "is_business": 1, "name": "ByteWorks IT Hardware", "email": "sales@byteworks.example",
   "phone": "4165550150", "fax_number": "4165550151", "unit": "710", "address": "1 Yonge St", "city": "Toronto",
   "prov": "ON", "country": "CA", "postal": "M5E 1E5",
   "other_addresses": [{"prov": "QC", "city": "Montreal", "country": "CA", "unit": "", "address": "400 Rue McGill", "postal": "H2Y 2G1"}],
   "other_contacts": [{"name": "Kevin Chu", "email": "kevin@byteworks.example", "phone": "+14165550152"},
                      {"name": "Olivia Brandt", "email": "olivia@byteworks.example", "phone": "+14165550153"}],
   "created_at": "2026-11-02T12:00:00.000000Z", "updated_at": "2026-12-14T10:31:27.000000Z"},
  {"id": 41, "is_business": 0, "name": "Martin Lefebvre Informatique", "email": "martin@lefebvreinfo.example",
   "phone": "5145550177", "unit": "", "address": "221 Rue Saint-Paul O", "city": "Montreal", "prov": "QC",
   "country": "CA", "postal": "H2Y 2A2", "other_addresses": [], "other_contacts": [],
   "created_at": "2026-11-09T16:40:00.000000Z", "updated_at": "2026-11-09T16:40:00.000000Z"},
  {"id": 42, "is_business": 1, "name": "Queen City Computer Supply", "email": "orders@queencitycomputer.example",
   "phone": "7165550166", "unit": "B", "address": "726 Exchange St", "city": "Buffalo", "prov": "NY", "country": "US",
   "postal": "14210", "other_addresses": [], "other_contacts": [{"name": "Ellen Moore", "email": "ellen@queencitycomputer.example", "phone": "7165550167"}],
   "created_at": "2026-11-18T14:25:36.000000Z", "updated_at": "2026-12-05T09:00:00.000000Z"}
])";

} // namespace

void DemoBackend::_installVendorRoutes()
{
    if (auto rows = Json::parse(vendors); rows && rows->is_array())
        _models.insert(QStringLiteral("VendorForm"), rows->get_array());
}
