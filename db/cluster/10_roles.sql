-- Cluster-wide roles of the KOVAL database. Safe to run again: every role is created only when
-- missing and its settings are (re)applied.
--
-- KOVAL_USER carries every privilege on the KOVAL objects; database users get them through
-- membership (INHERIT), so current_user stays the login name and USER reads as in Oracle.
-- User names are upper case (quoted) for the same reason.
--
--   KOVAL      everything, may block properties
--   COMPRADOR  buyer: inserts and changes, may not block
--   AUXILIAR   inserts and changes, may not delete nor block
--   CONSULTA   read only (no insert, update or delete), may not block
--   VISITANTE  may log in but does not hold KOVAL_USER
--
-- What each may do in the application lives in koval.permissao_usuario and koval_rh.funcionario.
-- No login passwords: the private cluster trusts its owner-only socket. Changes to the KOVAL
-- tables need more than the membership: the session must enable KOVAL_USER with the role
-- password, which only the programs know (db/schema/95_role_guard.sql).
--
-- KOVAL_GUARD owns the role password's verifier and the record of the sessions that enabled
-- the role. Nobody logs in as it and nobody is its member; it may read every session's start
-- time (pg_read_all_stats), by which an enabled session is told from a later one that got the
-- same process id.

DO $$
DECLARE
    u text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KOVAL_USER') THEN
        CREATE ROLE "KOVAL_USER" NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KOVAL_GUARD') THEN
        CREATE ROLE "KOVAL_GUARD" NOLOGIN;
    END IF;
    ALTER ROLE "KOVAL_GUARD" NOLOGIN INHERIT;
    IF NOT pg_has_role('KOVAL_GUARD', 'pg_read_all_stats', 'MEMBER') THEN
        GRANT pg_read_all_stats TO "KOVAL_GUARD";
    END IF;
    FOREACH u IN ARRAY ARRAY['KOVAL', 'COMPRADOR', 'AUXILIAR', 'CONSULTA', 'VISITANTE'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = u) THEN
            EXECUTE format('CREATE ROLE %I LOGIN INHERIT', u);
        END IF;
        EXECUTE format('ALTER ROLE %I LOGIN INHERIT', u);
        EXECUTE format('ALTER ROLE %I SET search_path = oracle, pg_catalog, "$user", public', u);
        EXECUTE format('ALTER ROLE %I SET datestyle = %L', u, 'ISO, DMY');
        IF u <> 'VISITANTE' AND NOT pg_has_role(u, 'KOVAL_USER', 'MEMBER') THEN
            EXECUTE format('GRANT %I TO %I', 'KOVAL_USER', u);
        END IF;
    END LOOP;
END
$$;
