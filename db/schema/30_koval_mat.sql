-- Schema KOVAL_MAT: outward interfaces (address, credentials, resources), their log, and the
-- CNPJ check.

CREATE TABLE koval_mat.integracao_api (
    id_integracao_api           bigint PRIMARY KEY,
    id_integracao_api_principal bigint REFERENCES koval_mat.integracao_api (id_integracao_api),
    nome                        varchar(60) NOT NULL,
    url                         varchar(300) NOT NULL,
    usuario                     varchar(100),
    -- sent as is by the clients of the interface, so it cannot be kept hashed
    senha                       varchar(200),
    dominio                     varchar(100)
);
CREATE UNIQUE INDEX integracao_api_nome ON koval_mat.integracao_api (upper(nome));

-- STORED_PROCEDURE holds the resource's path, appended unchanged to the interface's url.
CREATE TABLE koval_mat.integracao_recurso (
    id_integracao_recurso bigint PRIMARY KEY,
    id_integracao_api     bigint NOT NULL REFERENCES koval_mat.integracao_api (id_integracao_api),
    nome_recurso          varchar(60) NOT NULL,
    stored_procedure      varchar(300) NOT NULL,
    metodo                varchar(6),
    descricao             varchar(200)
);
CREATE UNIQUE INDEX integracao_recurso_nome
    ON koval_mat.integracao_recurso (id_integracao_api, upper(nome_recurso));
CREATE INDEX integracao_recurso_upper_nome ON koval_mat.integracao_recurso (upper(nome_recurso));

-- One row per exchange with an outward interface. The resource number is not a foreign key:
-- a failed authentication is logged before any resource was found, with number 0.
CREATE SEQUENCE koval_mat.sq_integracao_log;
CREATE TABLE koval_mat.integracao_log (
    id_integracao_log           bigint PRIMARY KEY DEFAULT nextval('koval_mat.sq_integracao_log'),
    id_integracao_recurso       bigint,
    identificador               varchar,
    chave                       varchar,
    situacao                    varchar,
    json_envio                  text,
    json_retorno                text,
    mensagem_retorno            text,
    resolve_pendencia           integer NOT NULL DEFAULT 0,
    id_morvantaapi_contingencia bigint,
    data_hora                   timestamp(3) NOT NULL DEFAULT LOCALTIMESTAMP(3),
    usuario                     varchar(60) NOT NULL DEFAULT SESSION_USER
);
ALTER SEQUENCE koval_mat.sq_integracao_log OWNED BY koval_mat.integracao_log.id_integracao_log;
CREATE INDEX integracao_log_chave ON koval_mat.integracao_log (chave);
CREATE INDEX integracao_log_recurso_data ON koval_mat.integracao_log (id_integracao_recurso, data_hora);

-- PKG_INTEGRACAO_LOG.INSERIR_LOG: one log row per call. The clients bind every argument
-- without a type, so there is one signature only and numbers are numeric: untyped literals
-- then resolve without ambiguity.
CREATE FUNCTION koval_mat.pkg_integracao_log__inserir_log(
    p_id_integracao_recurso       numeric,
    p_identificador               text,
    p_chave                       text,
    p_situacao                    text,
    p_jsonenvio                   text,
    p_jsonretorno                 text,
    p_mensagemretorno             text,
    p_resolve_pendencia           numeric,
    p_id_morvantaapi_contingencia numeric) RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    INSERT INTO koval_mat.integracao_log
           (id_integracao_recurso, identificador, chave, situacao, json_envio, json_retorno,
            mensagem_retorno, resolve_pendencia, id_morvantaapi_contingencia)
    VALUES (p_id_integracao_recurso, p_identificador, p_chave, p_situacao, p_jsonenvio,
            p_jsonretorno, p_mensagemretorno,
            CASE WHEN COALESCE(p_resolve_pendencia, 0) = 1 THEN 1 ELSE 0 END,
            NULLIF(p_id_morvantaapi_contingencia, 0));
END
$$;

-- CNPJ check: 'S' valid, 'N' invalid. Punctuation is ignored. Besides the numeric CNPJ it
-- accepts the alphanumeric one (twelve characters 0-9/A-Z, each worth its ASCII code minus
-- 48, then two numeric check digits); the check digits are the usual mod-11 ones in both.
CREATE FUNCTION koval_mat.cnpj(p_cnpj text) RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    c text := upper(regexp_replace(COALESCE(p_cnpj, ''), '[^0-9A-Za-z]', '', 'g'));
    pesos int[] := ARRAY[6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
    soma int;
    resto int;
    dv int;
BEGIN
    IF c !~ '^[0-9A-Z]{12}[0-9]{2}$' OR c ~ '^(.)\1*$' THEN
        RETURN 'N';
    END IF;
    FOR n IN 12 .. 13 LOOP
        soma := 0;
        FOR i IN 1 .. n LOOP
            soma := soma + (ascii(substr(c, i, 1)) - 48) * pesos[i + 13 - n];
        END LOOP;
        resto := soma % 11;
        dv := CASE WHEN resto < 2 THEN 0 ELSE 11 - resto END;
        IF dv <> ascii(substr(c, n + 1, 1)) - 48 THEN
            RETURN 'N';
        END IF;
    END LOOP;
    RETURN 'S';
END
$$;
