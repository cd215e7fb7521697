-- The role password guards every change of the KOVAL tables. Any member of KOVAL_USER may read
-- them, but a session may insert, update or delete only once it enabled KOVAL_USER with the
-- role password ("SET ROLE KOVAL_USER IDENTIFIED BY ..."), which only the programs know: a user
-- who logs in with another SQL tool reads and changes nothing.
--
-- The password itself never reaches the server, so no statement log or error report can keep
-- it. The database holds a SCRAM-SHA-256 verifier (salt, iterations, stored key), hands the
-- session a challenge bound to that very session (user, process id, start time) and checks the
-- proof the client answers, which is good for that session alone:
--   salted    = PBKDF2-HMAC-SHA-256(password, salt, iterations)
--   clientKey = HMAC(salted, 'Client Key'),   storedKey = SHA-256(clientKey)
--   proof     = clientKey XOR HMAC(storedKey, challenge)
-- A session that passed is recorded by process id and start time by the checking function
-- alone: KOVAL_GUARD owns the record, and the logins can neither become it nor reach its
-- schema. Every table of the KOVAL schemas has a statement trigger that refuses the change of
-- any other session. A trigger rather than row-level policies: one check per statement, a clear
-- error for every refused insert, update or delete (a policy skips the rows of an update or
-- delete without a word), nothing added to reads or their plans, and it also holds for writes
-- through a view. Superuser sessions (the installation scripts) pass, as they do every
-- privilege.
--
-- Safe to run again on an existing database: scripts/db-build does, to bring one up to date.
-- Tables are created by the scripts before this one; a table added later gets its trigger
-- when this script runs again.

DROP FUNCTION IF EXISTS koval.enable_role(text);

CREATE SCHEMA IF NOT EXISTS koval_guard AUTHORIZATION "KOVAL_GUARD";
ALTER SCHEMA koval_guard OWNER TO "KOVAL_GUARD";
REVOKE ALL ON SCHEMA koval_guard FROM PUBLIC;
CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA koval_guard;

CREATE TABLE IF NOT EXISTS koval_guard.role_password (
    role_name  name PRIMARY KEY,
    salt       bytea NOT NULL,
    iterations integer NOT NULL CHECK (iterations >= 4096),
    stored_key bytea NOT NULL CHECK (length(stored_key) = 32)
);
ALTER TABLE koval_guard.role_password OWNER TO "KOVAL_GUARD";

-- Sessions that enabled a role. A row whose session ended is harmless (a later session with
-- the same process id has another start time) and is cleared by the next enabling.
CREATE TABLE IF NOT EXISTS koval_guard.enabled_session (
    pid           integer NOT NULL,
    role_name     name NOT NULL,
    backend_start timestamptz NOT NULL,
    username      name NOT NULL,
    enabled_at    timestamptz NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (pid, role_name)
);
ALTER TABLE koval_guard.enabled_session OWNER TO "KOVAL_GUARD";

-- XOR of two 32-byte values.
CREATE OR REPLACE FUNCTION koval_guard.xor32(a bytea, b bytea) RETURNS bytea
LANGUAGE sql IMMUTABLE STRICT
SET search_path = pg_catalog, pg_temp
AS $$
SELECT decode(string_agg(lpad(to_hex(substring(x FROM 1 + 32 * i FOR 32)::integer), 8, '0'), ''
                         ORDER BY i), 'hex')
  FROM (SELECT ('x' || encode(a, 'hex'))::bit(256) # ('x' || encode(b, 'hex'))::bit(256) AS x) v,
       generate_series(0, 7) i
$$;

-- PBKDF2 with HMAC-SHA-256, one 32-byte block (RFC 8018).
CREATE OR REPLACE FUNCTION koval_guard.pbkdf2_sha256(password bytea, salt bytea, iterations integer)
RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    u   bytea := koval_guard.hmac(salt || '\x00000001'::bytea, password, 'sha256');
    acc bytea := u;
BEGIN
    FOR i IN 2 .. iterations LOOP
        u := koval_guard.hmac(u, password, 'sha256');
        acc := koval_guard.xor32(acc, u);
    END LOOP;
    RETURN acc;
END
$$;

-- The role a session asks for, as the database names it; refuses an empty name, a role that
-- does not exist and one the session user does not hold.
CREATE OR REPLACE FUNCTION koval_guard.granted_role(p_role text) RETURNS name
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    wanted text := btrim(btrim(COALESCE(p_role, '')), '"');
    role   name;
BEGIN
    IF wanted = '' THEN
        RAISE EXCEPTION 'Papel não informado.' USING ERRCODE = '22023';
    END IF;
    SELECT r.rolname INTO role FROM pg_roles r WHERE r.rolname = wanted;
    IF role IS NULL THEN
        SELECT r.rolname INTO role FROM pg_roles r WHERE r.rolname = upper(wanted);
    END IF;
    IF role IS NULL THEN
        RAISE EXCEPTION 'O papel % não existe.', upper(wanted) USING ERRCODE = '42704';
    END IF;
    IF NOT pg_has_role(SESSION_USER, role, 'USAGE') THEN
        RAISE EXCEPTION 'O papel % não foi concedido ao usuário %.', role, SESSION_USER
            USING ERRCODE = '42501';
    END IF;
    RETURN role;
END
$$;

-- What a proof is bound to: this session, told from any other by its user, process id and
-- start time. Only KOVAL_GUARD's functions call it (they read any session's start time).
CREATE OR REPLACE FUNCTION koval_guard.session_challenge() RETURNS text
LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
SELECT format('%s,%s,%s', SESSION_USER, a.pid, extract(epoch FROM a.backend_start))
  FROM pg_stat_get_activity(pg_backend_pid()) a
$$;

-- Sets the role password (superusers only: scripts/db-build). Sessions that already enabled
-- the role keep it until they end.
CREATE OR REPLACE FUNCTION koval_guard.set_role_password(p_role name, p_password text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    new_salt   bytea := koval_guard.gen_random_bytes(16);
    client_key bytea;
BEGIN
    IF COALESCE(p_password, '') = '' THEN
        RAISE EXCEPTION 'A senha do papel % não pode ser vazia.', p_role USING ERRCODE = '22023';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = p_role) THEN
        RAISE EXCEPTION 'O papel % não existe.', p_role USING ERRCODE = '42704';
    END IF;
    client_key := koval_guard.hmac(convert_to('Client Key', 'UTF8'),
                                   koval_guard.pbkdf2_sha256(convert_to(p_password, 'UTF8'),
                                                             new_salt, 4096),
                                   'sha256');
    INSERT INTO koval_guard.role_password AS p (role_name, salt, iterations, stored_key)
    VALUES (p_role, new_salt, 4096, koval_guard.digest(client_key, 'sha256'))
    ON CONFLICT (role_name) DO UPDATE
        SET salt = EXCLUDED.salt, iterations = EXCLUDED.iterations,
            stored_key = EXCLUDED.stored_key;
END
$$;

-- First step of "SET ROLE r IDENTIFIED BY p": the salt and iterations of the role's verifier
-- and this session's challenge.
CREATE OR REPLACE FUNCTION koval.role_challenge(p_role text, OUT salt text,
                                                OUT iterations integer, OUT challenge text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    granted name := koval_guard.granted_role(p_role);
BEGIN
    SELECT encode(p.salt, 'base64'), p.iterations INTO salt, iterations
      FROM koval_guard.role_password p WHERE p.role_name = granted;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'O papel % não tem senha definida neste banco de dados.', granted
            USING ERRCODE = '28P01';
    END IF;
    challenge := koval_guard.session_challenge();
END
$$;

-- Second step: checks the proof (base64) against the verifier and records this session as one
-- that enabled the role. A wrong or missing password changes nothing.
CREATE OR REPLACE FUNCTION koval.enable_role(p_role text, p_proof text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    granted  name := koval_guard.granted_role(p_role);
    verifier koval_guard.role_password;
    proof    bytea;
BEGIN
    SELECT * INTO verifier FROM koval_guard.role_password p WHERE p.role_name = granted;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'O papel % não tem senha definida neste banco de dados.', granted
            USING ERRCODE = '28P01';
    END IF;
    IF COALESCE(p_proof, '') = '' THEN
        RAISE EXCEPTION 'Senha do papel % não informada.', granted USING ERRCODE = '28P01';
    END IF;
    BEGIN
        proof := decode(p_proof, 'base64');
    EXCEPTION WHEN OTHERS THEN
        proof := NULL;
    END;
    IF proof IS NULL OR length(proof) <> 32 OR
       koval_guard.digest(koval_guard.xor32(proof, koval_guard.hmac(
                              convert_to(koval_guard.session_challenge(), 'UTF8'),
                              verifier.stored_key, 'sha256')), 'sha256')
           <> verifier.stored_key THEN
        RAISE EXCEPTION 'Senha inválida para o papel %.', granted USING ERRCODE = '28P01';
    END IF;
    -- A standby takes no writes: nothing to record there, and nothing to guard.
    IF pg_is_in_recovery() THEN
        RETURN;
    END IF;
    -- Rows of ended sessions go; one that another session is clearing just now is left to it.
    DELETE FROM koval_guard.enabled_session s
     WHERE (s.pid, s.role_name) IN (
           SELECT d.pid, d.role_name FROM koval_guard.enabled_session d
            WHERE NOT EXISTS (SELECT 1 FROM pg_stat_get_activity(NULL) a
                               WHERE a.pid = d.pid AND a.backend_start = d.backend_start)
              FOR UPDATE SKIP LOCKED);
    INSERT INTO koval_guard.enabled_session AS e (pid, role_name, backend_start, username)
    SELECT a.pid, granted, a.backend_start, SESSION_USER
      FROM pg_stat_get_activity(pg_backend_pid()) a
    ON CONFLICT (pid, role_name) DO UPDATE
        SET backend_start = EXCLUDED.backend_start, username = EXCLUDED.username,
            enabled_at = clock_timestamp();
END
$$;

-- True when this session enabled KOVAL_USER.
CREATE OR REPLACE FUNCTION koval.role_enabled() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
SELECT EXISTS (SELECT 1
                 FROM koval_guard.enabled_session s
                 JOIN pg_stat_get_activity(pg_backend_pid()) a
                   ON a.pid = s.pid AND a.backend_start = s.backend_start
                WHERE s.pid = pg_backend_pid() AND s.role_name = 'KOVAL_USER'
                  AND s.username = SESSION_USER)
$$;

-- The statement trigger of every KOVAL table. It runs as the one who writes, so that a
-- superuser is known as such. It has no search path of its own (setting one on every call
-- costs several times the check): every name in it is qualified and it uses no operator, so
-- the writer's search path cannot change what it checks.
CREATE OR REPLACE FUNCTION koval_guard.refuse_without_role() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF koval.role_enabled() THEN
        RETURN NULL;
    END IF;
    IF pg_catalog.current_setting('is_superuser')::boolean THEN
        RETURN NULL;
    END IF;
    RAISE EXCEPTION 'Alteração recusada em %.%: esta sessão não habilitou o papel KOVAL_USER '
                    'com a senha do sistema; os dados do KOVAL só são alterados pelos programas '
                    'do sistema.', TG_TABLE_SCHEMA, TG_TABLE_NAME
        USING ERRCODE = '42501';
END
$$;

ALTER FUNCTION koval_guard.xor32(bytea, bytea) OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval_guard.pbkdf2_sha256(bytea, bytea, integer) OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval_guard.granted_role(text) OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval_guard.session_challenge() OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval_guard.set_role_password(name, text) OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval_guard.refuse_without_role() OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval.role_challenge(text) OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval.enable_role(text, text) OWNER TO "KOVAL_GUARD";
ALTER FUNCTION koval.role_enabled() OWNER TO "KOVAL_GUARD";
REVOKE ALL ON FUNCTION koval_guard.set_role_password(name, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION koval.role_challenge(text), koval.enable_role(text, text),
    koval.role_enabled() TO PUBLIC;

DO $$
DECLARE
    t regclass;
BEGIN
    FOR t IN SELECT c.oid::regclass
               FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE n.nspname IN ('koval', 'koval_pec', 'koval_fin', 'koval_fis', 'koval_ven',
                                  'koval_mat', 'koval_rh')
                AND c.relkind IN ('r', 'p') AND NOT c.relispartition LOOP
        EXECUTE format('CREATE OR REPLACE TRIGGER koval_role_guard '
                       'BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON %s '
                       'FOR EACH STATEMENT EXECUTE FUNCTION koval_guard.refuse_without_role()', t);
    END LOOP;
END
$$;

-- What the module shows when a change is refused that way.
INSERT INTO koval.mensagem_erro (id, ordem, padrao, mensagem, descricao) VALUES
(95, 79, 'não habilitou o papel KOVAL_USER',
    'Esta conexão não pode gravar: o papel KOVAL_USER não foi habilitado com a senha do sistema. '
    'Feche o sistema e entre novamente.', 'role not enabled by its password')
ON CONFLICT (id) DO NOTHING;
