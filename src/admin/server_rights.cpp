#include "admin/server_rights.h"

#include <QRegularExpression>

#include "app/grants.h"
#include "app/password.h"
#include "app/workstation.h"
#include "schema/ddl.h"

namespace qv::admin {

namespace {
// A server identifier in double quotes (the names here are checked or fixed, but an
// operator code may hold any letters).
QString ident(const QString &name) {
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A text literal for the statements that cannot take bound values (DDL, function bodies).
QString literal(const QString &text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

Status runAll(const Db &db, const QStringList &statements) {
    for (const QString &sql : statements)
        if (Status s = execSql(db, sql); !s)
            return Status::failure(QStringLiteral("设置数据库权限失败：") + s.message);
    return Status::success();
}

QString currentDatabase(const Db &db) {
    Query q(db, QStringLiteral("select current_database()"));
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Creates a group role unless it is there; two set-ups at once both succeed.
QString createGroup(const QString &name) {
    return QStringLiteral(
               "do $$ begin "
               "if not exists (select 1 from pg_roles where rolname = %1) then "
               "begin create role %2 nologin; exception when duplicate_object then null; end; "
               "end if; end $$")
        .arg(literal(name), ident(name));
}

QStringList groupStatements(const ServerGroups &g) {
    return {createGroup(g.operators), createGroup(g.clerk), createGroup(g.admin),
            QStringLiteral("grant %1 to %2").arg(ident(g.clerk), ident(g.admin))};
}

// Functions the triggers and the operators' roles go through. The group names are
// checked identifiers; they are written into the bodies as literals.
QStringList functionStatements(const ServerGroups &g) {
    const QString op = literal(g.operators), clerk = literal(g.clerk), admin = literal(g.admin);
    QStringList s;
    // Whether the session's own login is one of this school's operators (a direct member
    // of the operators' group; a superuser or the owner is not, whatever pg_has_role says).
    s << QStringLiteral(
             "create or replace function qv_is_operator() returns boolean language sql stable "
             "set search_path = pg_catalog as $f$ "
             "select exists (select 1 from pg_auth_members m "
             "join pg_roles grp on grp.oid = m.roleid join pg_roles r on r.oid = m.member "
             "where grp.rolname = %1 and r.rolname = session_user) $f$")
             .arg(op);
    // An entry of the audit trail names the role that wrote it, at the server's time.
    s << QStringLiteral(
        "create or replace function qv_entry_guard() returns trigger language plpgsql "
        "set search_path = pg_catalog, public as $f$ begin "
        "if qv_is_operator() then new.czy := session_user; new.czsj := localtimestamp; end if; "
        "return new; end $f$");
    // The operator log: a new row under the role's own name; the only change a role may
    // make is its own logout time, once.
    s << QStringLiteral(
        "create or replace function qv_log_guard() returns trigger language plpgsql "
        "set search_path = pg_catalog, public as $f$ begin "
        "if not qv_is_operator() then return new; end if; "
        "if tg_op = 'INSERT' then new.yhmc := session_user; return new; end if; "
        "if old.yhmc is distinct from session_user::text or old.xbsj is distinct from old.sbsj "
        "then raise exception '操作员日志只能追加，不能修改'; end if; "
        "return new; end $f$");
    // A change to money or a student's record by an operator's role: unless the program
    // wrote its own entry in the same transaction, the server writes one, with the rows
    // before and after. Deferred to the commit, when the program's entry is there.
    s << QStringLiteral(
             "create or replace function qv_audit_row() returns trigger language plpgsql "
             "set search_path = pg_catalog, public as $f$ begin "
             "if not qv_is_operator() then return null; end if; "
             // czsj keeps whole seconds: the program's entry of this transaction is
             // among the last second's, and only its own transaction's rows have its xmin.
             "if exists (select 1 from jx_czjl where czsj >= localtimestamp(0) - interval '1 "
             "second' "
             "and czy = session_user::text and lx <> %1 "
             "and xmin = pg_current_xact_id()::xid) then return null; end if; "
             "insert into jx_czjl(czsj,czy,gzz,lx,dx,qz,hz) values (localtimestamp, "
             "session_user, left(current_setting('application_name'), 64), %1, "
             "left(tg_table_name || ' ' || lower(tg_op), 50), "
             "case when tg_op <> 'INSERT' then row_to_json(old)::text end, "
             "case when tg_op <> 'DELETE' then row_to_json(new)::text end); "
             "return null; end $f$")
             .arg(literal(kServerEntryKind));
    // The operators' roles. They run with the owner's rights, so each refuses any role
    // that is not one of the school's operators: a superuser, a role that may create
    // roles or databases, or a role another program made.
    const QString checkName = QStringLiteral(
                                  "if p_code is null or p_code = '' or length(p_code) > 63 "
                                  "or p_code ~* '^pg_' or lower(p_code) in ('public', 'none') "
                                  "or p_code in (%1, %2, %3) or p_code = current_user then "
                                  "raise exception '操作员代号不能作为数据库角色：%', p_code; "
                                  "end if; ")
                                  .arg(op, clerk, admin);
    const QString checkOperator = QStringLiteral(
        "select * into r from pg_roles where rolname = p_code; "
        "if found and (r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolreplication "
        "or r.rolbypassrls or coalesce(shobj_description(r.oid, 'pg_authid'), '') "
        "<> 'quorvel operator') then "
        "raise exception '数据库中已有同名角色，不是本系统的操作员：%', p_code; end if; ");
    s << QStringLiteral(
             "create or replace function qv_operator_set(p_code text, p_verifier text, "
             "p_admin boolean) returns void language plpgsql security definer "
             "set search_path = pg_catalog as $f$ declare r pg_roles%rowtype; begin %1 %2"
             "if p_verifier is not null and p_verifier !~ "
             "'^SCRAM-SHA-256\\$[0-9]+:[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then "
             "raise exception '口令的形式不对'; end if; "
             "if not found then "
             "begin execute format('create role %I nologin', p_code); "
             "exception when duplicate_object then null; end; "
             "execute format('comment on role %I is %L', p_code, 'quorvel operator'); "
             "end if; "
             // Roles are the whole server's: another database's set-up may change the same
             // role at the same moment ("tuple concurrently updated"); a few tries.
             "for attempt in 1..8 loop begin "
             "if p_verifier is not null then "
             "execute format('alter role %I login password %L', p_code, p_verifier); end if; "
             "execute format('grant %I, %I to %I', %3, %4, p_code); "
             "if p_admin then execute format('grant %I to %I', %5, p_code); "
             "elsif pg_has_role(p_code, %5, 'member') then "
             "execute format('revoke %I from %I', %5, p_code); end if; "
             "exit; exception when internal_error then "
             "if attempt = 8 then raise; end if; perform pg_sleep(0.05 * attempt); end; end loop; "
             "end $f$")
             .arg(checkName, checkOperator, op, clerk, admin);
    s << QStringLiteral(
             "create or replace function qv_operator_rename(p_from text, p_code text) "
             "returns void language plpgsql security definer set search_path = pg_catalog "
             "as $f$ declare r pg_roles%rowtype; begin %1 "
             "if not exists (select 1 from pg_roles where rolname = p_from) then return; end if; "
             "if exists (select 1 from pg_roles where rolname = p_code) then "
             "raise exception '数据库中已有同名角色：%', p_code; end if; "
             "select * into r from pg_roles where rolname = p_from; "
             "if r.rolsuper or r.rolcreaterole or r.rolcreatedb "
             "or coalesce(shobj_description(r.oid, 'pg_authid'), '') <> 'quorvel operator' then "
             "raise exception '不是本系统的操作员：%', p_from; end if; "
             "execute format('alter role %I rename to %I', p_from, p_code); end $f$")
             .arg(checkName);
    // A leaver: no more logins, and the groups' rights go at once, so an open session
    // is refused at its next statement; its connections are ended where the owner may.
    s << QStringLiteral(
             "create or replace function qv_operator_disable(p_code text) returns void "
             "language plpgsql security definer set search_path = pg_catalog as $f$ "
             "declare r pg_roles%rowtype; begin %1 %2"
             "if not found then return; end if; "
             "execute format('alter role %I nologin', p_code); "
             "if pg_has_role(p_code, %3, 'member') then "
             "execute format('revoke %I from %I', %3, p_code); end if; "
             "if pg_has_role(p_code, %4, 'member') then "
             "execute format('revoke %I from %I', %4, p_code); end if; "
             "begin perform pg_terminate_backend(pid) from pg_stat_activity "
             "where usename = p_code and pid <> pg_backend_pid(); "
             "exception when others then null; end; end $f$")
             .arg(checkName, checkOperator, admin, clerk);
    s << QStringLiteral(
             "create or replace function qv_operator_drop(p_code text) returns void "
             "language plpgsql security definer set search_path = pg_catalog as $f$ "
             "declare r pg_roles%rowtype; begin perform public.qv_operator_disable(p_code); "
             "select * into r from pg_roles where rolname = p_code; "
             "if not found then return; end if; "
             "execute format('revoke %I from %I', %1, p_code); "
             // An operator of another school database on the same server keeps the role.
             "if not exists (select 1 from pg_auth_members where member = r.oid) then "
             "execute format('drop role %I', p_code); end if; end $f$")
             .arg(op);
    for (const char *fn : {"qv_operator_set(text, text, boolean)", "qv_operator_rename(text, text)",
                           "qv_operator_disable(text)", "qv_operator_drop(text)"}) {
        s << QStringLiteral("revoke all on function %1 from public").arg(QLatin1String(fn));
        s << QStringLiteral("grant execute on function %1 to %2")
                 .arg(QLatin1String(fn), ident(g.admin));
    }
    return s;
}

// The program's tables the database holds (one made by an older version may lack some).
QStringList existingTables(const Db &db) {
    QStringList present;
    Query q(db, QStringLiteral("select table_name from information_schema.tables "
                               "where table_schema = 'public'"));
    if (q.exec())
        while (q.next()) present << q.value(0).toString();
    QStringList names;
    for (const auto *tables : {&schema::centralTables(), &schema::programTables()})
        for (const schema::Table &t : *tables)
            if (present.contains(QLatin1String(t.name))) names << QString::fromLatin1(t.name);
    return names;
}

QStringList privilegeStatements(const QString &database, const ServerGroups &g,
                                const QStringList &tables) {
    const QString op = ident(g.operators), clerk = ident(g.clerk), admin = ident(g.admin);
    QStringList s;
    s << QStringLiteral("revoke all on database %1 from public").arg(ident(database));
    s << QStringLiteral("grant connect on database %1 to %2").arg(ident(database), op);
    s << QStringLiteral("revoke all on schema public from public");
    s << QStringLiteral("grant usage on schema public to %1").arg(op);
    QStringList business;
    for (const QString &t : tables)
        if (!administratorTables().contains(t) && !appendOnlyTables().contains(t)) business << t;
    s << QStringLiteral("revoke all on %1 from %2, %3")
             .arg(tables.join(QStringLiteral(", ")), clerk, admin);
    s << QStringLiteral("grant select, insert, update, delete on %1 to %2")
             .arg(business.join(QStringLiteral(", ")), clerk);
    // The operators' codes and names for every list; their password hashes for nobody.
    QStringList userColumns{QStringLiteral("iid")};
    for (const schema::Column &c :
         schema::findTable(schema::centralTables(), QStringLiteral("userk"))->columns)
        if (QLatin1String(c.name) != QLatin1String("pd")) userColumns << QLatin1String(c.name);
    s << QStringLiteral("grant select (%1) on userk to %2")
             .arg(userColumns.join(QStringLiteral(", ")), clerk);
    QStringList readable = administratorTables();
    readable.removeAll(QStringLiteral("userk"));
    s << QStringLiteral("grant select on %1 to %2").arg(readable.join(QStringLiteral(", ")), clerk);
    s << QStringLiteral("grant select, insert on %1 to %2")
             .arg(appendOnlyTables().join(QStringLiteral(", ")), clerk);
    s << QStringLiteral("grant update (xbsj) on yhczrz to %1").arg(clerk);
    s << QStringLiteral("grant select, insert, update, delete on %1 to %2")
             .arg(administratorTables().join(QStringLiteral(", ")), admin);
    s << QStringLiteral("grant usage, select on all sequences in schema public to %1").arg(clerk);
    return s;
}

QStringList triggerStatements(const QStringList &tables) {
    QStringList s;
    s << QStringLiteral("drop trigger if exists qv_entry_guard on jx_czjl");
    s << QStringLiteral(
        "create trigger qv_entry_guard before insert on jx_czjl "
        "for each row execute function qv_entry_guard()");
    s << QStringLiteral("drop trigger if exists qv_log_guard on yhczrz");
    s << QStringLiteral(
        "create trigger qv_log_guard before insert or update on yhczrz "
        "for each row execute function qv_log_guard()");
    for (const QString &t : serverAuditedTables()) {
        if (!tables.contains(t)) continue;
        s << QStringLiteral("drop trigger if exists qv_audit on %1").arg(t);
        s << QStringLiteral(
                 "create constraint trigger qv_audit after insert or update or delete on %1 "
                 "deferrable initially deferred for each row execute function qv_audit_row()")
                 .arg(t);
    }
    return s;
}

Status call(Transaction &tx, const QString &sql, const QList<QPair<QString, QVariant>> &binds) {
    if (!tx.db().dialect().rolePerOperator()) return Status::success();
    // A database made before operators had roles has none to keep until it is upgraded.
    Query installed(tx,
                    QStringLiteral("select to_regprocedure('qv_operator_drop(text)') is not null"));
    if (!installed.exec() || !installed.next()) return installed.status();
    if (!installed.value(0).toBool()) return Status::success();
    Query q(tx, sql);
    for (const auto &[name, value] : binds) q.bind(name, value);
    if (q.exec()) return Status::success();
    // The server's own words (the functions raise them in Chinese) without its prefix.
    QString why = q.status().message;
    static const QRegularExpression prefix(QStringLiteral("^ERROR:\\s*"));
    why.remove(prefix);
    return Status::failure(QStringLiteral("数据库角色没有改成：") + why);
}
}  // namespace

ServerGroups serverGroups(const QString &database) {
    return {database + QStringLiteral("_op"), database + QStringLiteral("_clerk"),
            database + QStringLiteral("_admin")};
}

const QStringList &administratorTables() {
    static const QStringList t = {QStringLiteral("userk"), QStringLiteral("yhqxb"),
                                  QStringLiteral("fcd"), QStringLiteral("scd"),
                                  QStringLiteral("lbb")};
    return t;
}

const QStringList &appendOnlyTables() {
    static const QStringList t = {QStringLiteral("jx_czjl"), QStringLiteral("yhczrz")};
    return t;
}

QStringList serverAuditedTables() {
    QStringList names{QStringLiteral("xjx_xyb")};
    for (const schema::Table &t : schema::centralTables()) {
        const QString name = QString::fromLatin1(t.name);
        if (names.contains(name) || administratorTables().contains(name) ||
            workstationWorkTables().contains(name))
            continue;
        for (const schema::Column &c : t.columns)
            if (c.kind == schema::ColumnKind::Amount) {
                names << name;
                break;
            }
    }
    return names;
}

Status installServerRights(const Db &owner) {
    if (!owner.dialect().rolePerOperator()) return Status::success();
    const QString database = currentDatabase(owner);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,55}$"));
    if (!plain.match(database).hasMatch())
        return Status::failure(QStringLiteral("数据库名称不能用于权限设置：") + database);
    const ServerGroups g = serverGroups(database);
    // "does not exist, skipping" for every trigger of a new database says nothing.
    if (Status s = execSql(owner, QStringLiteral("set client_min_messages to warning")); !s)
        return s;
    if (Status s = runAll(owner, groupStatements(g)); !s) return s;
    if (Status s = runAll(owner, functionStatements(g)); !s) return s;
    const QStringList tables = existingTables(owner);
    if (Status s = runAll(owner, privilegeStatements(database, g, tables)); !s) return s;
    return runAll(owner, triggerStatements(tables));
}

Status closeToOperators(const Db &owner) {
    if (!owner.dialect().rolePerOperator()) return Status::success();
    const QString database = currentDatabase(owner);
    Query installed(owner,
                    QStringLiteral("select to_regprocedure('qv_is_operator()') is not null"));
    if (!installed.exec() || !installed.next()) return installed.status();
    if (!installed.value(0).toBool()) return Status::success();
    const ServerGroups g = serverGroups(database);
    if (Status s = execSql(owner, QStringLiteral("revoke connect on database %1 from %2")
                                      .arg(ident(database), ident(g.operators)));
        !s)
        return s;
    // Ending another role's session needs pg_signal_backend; without it those sessions
    // stay, and the caller names them.
    return execSql(
        owner, QStringLiteral("do $$ begin perform pg_terminate_backend(a.pid, 5000) "
                              "from pg_stat_activity a join pg_roles r on r.rolname = a.usename "
                              "join pg_auth_members m on m.member = r.oid "
                              "join pg_roles grp on grp.oid = m.roleid "
                              "where a.datname = current_database() and grp.rolname = %1 "
                              "and a.pid <> pg_backend_pid(); "
                              "exception when insufficient_privilege then null; end $$")
                   .arg(literal(g.operators)));
}

Status setOperatorRole(Transaction &tx, const QString &code, const QString &password,
                       bool administrator) {
    return call(tx, QStringLiteral("select qv_operator_set(:c, :v, :a)"),
                {{QStringLiteral(":c"), code},
                 {QStringLiteral(":v"), password.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                           : QVariant(scramVerifier(password))},
                 {QStringLiteral(":a"), administrator}});
}

Status renameOperatorRole(Transaction &tx, const QString &from, const QString &to) {
    if (from == to) return Status::success();
    return call(tx, QStringLiteral("select qv_operator_rename(:f, :c)"),
                {{QStringLiteral(":f"), from}, {QStringLiteral(":c"), to}});
}

Status disableOperatorRole(Transaction &tx, const QString &code) {
    return call(tx, QStringLiteral("select qv_operator_disable(:c)"),
                {{QStringLiteral(":c"), code}});
}

Status dropOperatorRole(Transaction &tx, const QString &code) {
    return call(tx, QStringLiteral("select qv_operator_drop(:c)"), {{QStringLiteral(":c"), code}});
}

Result<bool> setUpAdministratorRole(const Db &owner, const QString &code,
                                    const QString &initialPassword) {
    bool made = false;
    if (!owner.dialect().rolePerOperator()) return made;
    const Status s = inTransaction(owner, [&](Transaction &tx) -> Status {
        Query q(tx, QStringLiteral("select count(*) from pg_roles where rolname = :r"));
        q.bind(QStringLiteral(":r"), code);
        if (!q.exec() || !q.next()) return q.status();
        made = q.value(0).toInt() == 0;
        return setOperatorRole(tx, code, made ? initialPassword : QString(), true);
    });
    if (!s) return s;
    return made;
}

Result<QStringList> addMissingOperatorRoles(const Db &owner) {
    QStringList added;
    if (!owner.dialect().rolePerOperator()) return added;
    const ServerGroups g = serverGroups(currentDatabase(owner));
    const Status s = inTransaction(owner, [&](Transaction &tx) -> Status {
        Query q(tx, QStringLiteral("select dm from userk where not exists (select 1 from "
                                   "pg_auth_members m join pg_roles grp on grp.oid = m.roleid "
                                   "join pg_roles r on r.oid = m.member where grp.rolname = :g "
                                   "and r.rolname = userk.dm) order by iid"));
        q.bind(QStringLiteral(":g"), g.operators);
        if (!q.exec()) return q.status();
        QStringList codes;
        while (q.next()) codes << q.text(QStringLiteral("dm"));
        for (const QString &code : codes) {
            if (Status r = setOperatorRole(tx, code, {}, isAdministratorCode(code)); !r) return r;
            added << code;
        }
        return Status::success();
    });
    if (!s) return s;
    return added;
}

}  // namespace qv::admin
