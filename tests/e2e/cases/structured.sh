# shellcheck shell=bash
# End-to-end cases of the path rules: XML files with a default namespace, a
# byte-order mark and CR LF, in UTF-16, and a JSON file with comments, each
# changed, created in and deleted from by path, with '&' and '<' in a
# property; a text rule that escapes the property it formats; a file that is
# not well-formed, which keeps every byte; and a rollback that gives every
# file back byte for byte. Sourced by run.sh.

# Writes the files the path rules work on into folder $1 (host path).
write_structured_files() {
  local dir="$1"
  mkdir -p "$dir"
  printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' '<configuration>' '  <appSettings>' \
    '    <add key="Old" value="1" />' '    <add key="Name" value="x" />' '  </appSettings>' \
    '  <runtime>' '    <assemblyBinding xmlns="urn:schemas-microsoft-com:asm.v1">' \
    '      <dependentAssembly>' \
    '        <bindingRedirect oldVersion="0.0.0.0-2.0.0.0" newVersion="1.0.0.0" />' \
    '      </dependentAssembly>' '    </assemblyBinding>' '  </runtime>' '</configuration>' \
    >"$dir/app.config"
  { printf '\xef\xbb\xbf'; printf '%s\r\n' '<?xml version="1.0" encoding="utf-8"?>' '<configuration>' \
    '  <appSettings>' '    <add key="Server" value="db01"/>' '    <add key="Motto" value="@MOTTO@"/>' \
    '  </appSettings>' '  <system.web>' '    <compilation debug="true" targetFramework="4.8"/>' \
    '  </system.web>' '</configuration>'; } >"$dir/web.config"
  { printf '\xff\xfe'; printf '%s\r\n' '<?xml version="1.0" encoding="utf-16"?>' \
      '<layout Theme="Light">' '  <panel id="a"/>' '  <old/>' '</layout>' | iconv -f UTF-8 -t UTF-16LE; } \
    >"$dir/layout.xml"
  printf '%s\n' '{' '  // connection strings' '  "ConnectionStrings": {' \
    '    "Default": "Server=old"' '  },' '  "Kestrel": { "Port": 5000 },' '  "Logging": {' \
    '    "LogLevel": {' '      "Default": "Warning"' '    }' '  },' '  "Obsolete": true' '}' \
    >"$dir/appsettings.json"
  printf '%s\n' '<configuration>' '  <add value="a & b"/>' '</configuration>' >"$dir/broken.config"
}

# What the rules make of them, in folder $1.
write_structured_expected() {
  local dir="$1"
  mkdir -p "$dir"
  printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' '<configuration>' '  <appSettings>' \
    '    <add key="Name" value="x" />' \
    '    <add key="Company" value="Smith &amp; Sons &lt;Ltd&gt;" />' '  </appSettings>' \
    '  <runtime>' '    <assemblyBinding xmlns="urn:schemas-microsoft-com:asm.v1">' \
    '      <dependentAssembly>' \
    '        <bindingRedirect oldVersion="0.0.0.0-2.0.0.0" newVersion="2.0.0.0" />' \
    '      </dependentAssembly>' '    </assemblyBinding>' '  </runtime>' '</configuration>' \
    >"$dir/app.config"
  { printf '\xef\xbb\xbf'; printf '%s\r\n' '<?xml version="1.0" encoding="utf-8"?>' '<configuration>' \
    '  <appSettings>' '    <add key="Server" value="db02"/>' \
    '    <add key="Motto" value="Smith &amp; Sons &lt;Ltd&gt;"/>' '    <add key="Port" value="8080"/>' \
    '  </appSettings>' '  <system.web>' '    <compilation targetFramework="4.8"/>' \
    '  </system.web>' '</configuration>'; } >"$dir/web.config"
  { printf '\xff\xfe'; printf '%s\r\n' '<?xml version="1.0" encoding="utf-16"?>' \
      '<layout Theme="Dark">' '  <panel id="a"/>' '  <panel id="new" size="3"/>' '</layout>' |
      iconv -f UTF-8 -t UTF-16LE; } >"$dir/layout.xml"
  printf '%s\n' '{' '  // connection strings' '  "ConnectionStrings": {' \
    '    "Default": "Server=Smith & Sons <Ltd>"' '  },' '  "Kestrel": { "Port": 9090 },' \
    '  "Logging": {' '    "LogLevel": {' '      "Default": "Warning",' \
    '      "Morvane": "Information"' '    }' '  }' '}' >"$dir/appsettings.json"
}

build_structured() { # package name
  build_small "$1" \
    "AppCfg${t}Main${t}app.config${t}${t}INSTALLDIR${t}1
Web${t}Main${t}web.config${t}${t}INSTALLDIR${t}1
Xml16${t}Main${t}layout.xml${t}${t}INSTALLDIR${t}1
Json${t}Main${t}appsettings.json${t}${t}INSTALLDIR${t}1
Broken${t}Main${t}broken.config${t}${t}INSTALLDIR${t}1" \
    "AppCfg${t}1${t}//assemblyBinding/dependentAssembly/bindingRedirect/@newVersion${t}2.0.0.0${t}512${t}
AppCfg${t}2${t}/configuration/appSettings/add[\\[]@key='Company'[\\]]/@value${t}[COMPANY]${t}4608${t}
AppCfg${t}3${t}/configuration/appSettings/add[\\[]@key='Old'[\\]]${t}${t}8704${t}
Web${t}1${t}/configuration/appSettings/add[\\[]@key='Server'[\\]]/@value${t}db02${t}512${t}
Web${t}2${t}/configuration/appSettings/add[\\[]@key='Port'[\\]]/@value${t}8080${t}4608${t}
Web${t}3${t}//compilation/@debug${t}${t}8704${t}
Web${t}4${t}@MOTTO@${t}[COMPANY]${t}16384${t}
Xml16${t}1${t}/layout/@Theme${t}Dark${t}512${t}
Xml16${t}2${t}/layout/panel[\\[]@id='new'[\\]]/@size${t}3${t}4608${t}
Xml16${t}3${t}/layout/old${t}${t}8704${t}
Json${t}1${t}/ConnectionStrings/Default${t}Server=[COMPANY]${t}1024${t}
Json${t}2${t}/Kestrel/Port${t}9090${t}3072${t}
Json${t}3${t}/Logging/LogLevel/Morvane${t}Information${t}5120${t}
Json${t}4${t}/Obsolete${t}${t}9216${t}
Broken${t}1${t}/configuration/add/@value${t}x${t}512${t}"
}

case_path_rules() {
  local p="$T/prefix" rc=0 dir f
  build_structured path_rules || { fail "package builds"; return; }
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" "$small_dir")"
  write_structured_files "$dir"
  write_structured_files "$T/original"
  write_structured_expected "$T/expected"
  msiexec_in "$p" /i "$work/packages/path_rules.msi" /qn /l*v "$T/install.log" \
    'COMPANY=Smith & Sons <Ltd>' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  for f in app.config web.config layout.xml appsettings.json; do
    check "$f holds exactly the changes of its rules" same_bytes "$dir/$f" "$T/expected/$f"
  done
  check "the file that is not well-formed keeps every byte" same_bytes "$dir/broken.config" \
    "$T/original/broken.config"
  check "log: 4150 names the file, the line and column and why" log_has "$T/install.log" \
    'broken\.config is not well-formed XML or JSON at line 2, column 17 \(a reference to an undeclared entity, or a malformed reference\), so it was left as it was\. File set: Broken\. Rule: Order 1\.'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_path_rules_rollback() {
  local p="$T/prefix" rc=0 dir f
  build_structured path_rules_rollback || { fail "package builds"; return; }
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" "$small_dir")"
  write_structured_files "$dir"
  write_structured_files "$T/original"
  msiexec_in "$p" /i "$work/packages/path_rules_rollback.msi" /qn /l*v "$T/install.log" \
    'COMPANY=Smith & Sons <Ltd>' QX_E2E_FAIL=1 || rc=$?
  check "install fails" exit_is_not "$rc" 0
  for f in app.config web.config layout.xml appsettings.json broken.config; do
    check "after rollback $f is back, byte for byte" same_bytes "$dir/$f" "$T/original/$f"
  done
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(path_rules path_rules_rollback)
