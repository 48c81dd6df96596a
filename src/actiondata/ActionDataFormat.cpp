// placeholder
namespace morvane {}
